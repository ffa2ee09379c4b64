#pragma once
// The fixture of the dialogs that read the normative database: fresh test
// databases, the data module connected to the normative one as the
// process-wide dmData, and helpers that fill the construction-cost tables.

#include "CellEditTestSupport.h"
#include "IBSQL.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UPravaOfCurrentUser.h"
#include "UdmData.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

// Answers every message box of the program that opens while it lives with
// `answer` (questions, the texts holding "?", with `question` when one is
// given; OK where the box has no such button), keeping the texts shown.
class TBoxWatcher {
public:
    explicit TBoxWatcher(int answer = IDOK, int question = -1) : FAnswer(answer)
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this, question] {
            QWidget *box = QApplication::activeModalWidget();
            if (box && box->isVisible() && box->objectName() == QStringLiteral("fmQVMessageBox")) {
                const QString text = BoxText(box);
                Texts << text;
                const int answer = question >= 0 && text.contains(QLatin1Char('?')) ? question : FAnswer;
                // A box without that answer (a message after a question) gets OK.
                bool has = false;
                for (QPushButton *b : box->findChildren<QPushButton *>())
                    has = has || (b->isVisible() && b->property("tag").toInt() == answer);
                Answer(box, has ? answer : IDOK);
            }
        });
        FTimer.start();
    }
    QStringList Texts;

private:
    int FAnswer;
    QTimer FTimer;
};

// A fresh set of test databases (the normative one empty or the sample
// base) and a data module connected to the normative one, the process-wide
// dmData while it lives.
class TNormbaseDm {
public:
    explicit TNormbaseDm(TTestNormBase base) : Dbs(base)
    {
        dm.DB.SetDatabaseName(Dbs.Normative());
        dm.DB.SetAccount(DefaultIBAccount());
        dm.DB.Open();
        FSaved = dmData;
        dmData = &dm;
    }
    ~TNormbaseDm() { dmData = FSaved; }
    TNormbaseDm(const TNormbaseDm &) = delete;
    TNormbaseDm &operator=(const TNormbaseDm &) = delete;

    TTestDatabases Dbs;
    TdmData dm;

private:
    TdmData *FSaved = nullptr;
};

class NormbaseDbTest : public ::testing::Test {
protected:
    NormbaseDbTest()
    {
        dm.DB.SetDatabaseName(Dbs.Normative());
        dm.DB.SetAccount(DefaultIBAccount());
        dm.DB.Open();
        dm.DB.DefaultTransaction().StartTransaction();
        FSavedDm = dmData;
        dmData = &dm;
        FSavedRight = PravaOfCurrentUser.CanEditNb;
    }
    ~NormbaseDbTest() override
    {
        dmData = FSavedDm;
        PravaOfCurrentUser.CanEditNb = FSavedRight;
    }

    void Exec(const QString &sql) { ExecCommit(dm.DB, sql); }

    // SMR_INDEX: one monthly index.
    void AddIndex(int tableType, const QString &year, int month, double koeff)
    {
        TIBSQL q(dm.DB);
        q.SetSQL(QStringLiteral("insert into SMR_INDEX (ID_YEAR, ID_MONTH, TABLETYPE_ID, KOEFF) "
                                "values (:Y, :M, :T, :K)"));
        q.ParamByName(QStringLiteral("Y")).SetString(year);
        q.ParamByName(QStringLiteral("M")).SetInteger(month);
        q.ParamByName(QStringLiteral("T")).SetInteger(tableType);
        q.ParamByName(QStringLiteral("K")).SetDouble(koeff);
        q.ExecQuery();
        q.Close();
        q.Transaction().CommitRetaining();
    }
    double IndexIn(int tableType, const QString &year, int month)
    {
        TIBSQL q(dm.DB);
        q.SetSQL(QStringLiteral("select KOEFF from SMR_INDEX where ID_YEAR = :Y and ID_MONTH = :M and "
                                "TABLETYPE_ID = :T"));
        q.ParamByName(QStringLiteral("Y")).SetString(year);
        q.ParamByName(QStringLiteral("M")).SetInteger(month);
        q.ParamByName(QStringLiteral("T")).SetInteger(tableType);
        q.ExecQuery();
        const double v = q.Eof() ? -1 : q.Fields(0).AsDouble();
        q.Close();
        return v;
    }
    // SMR_DATES: a price-level date with its letters.
    void AddDate(int id, int tableType, const QDate &date, const QString &ru, const QString &ua)
    {
        TIBSQL q(dm.DB);
        q.SetSQL(QStringLiteral("insert into SMR_DATES (ID, TABLETYPE_ID, DATE_, NAME, NAME_UA) "
                                "values (:ID, :T, :D, :N, :NU)"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ParamByName(QStringLiteral("T")).SetInteger(tableType);
        q.ParamByName(QStringLiteral("D")).SetDate(date);
        q.ParamByName(QStringLiteral("N")).SetString(ru);
        q.ParamByName(QStringLiteral("NU")).SetString(ua);
        q.ExecQuery();
        q.Close();
        q.Transaction().CommitRetaining();
    }
    // SMR_COSTBUILD: one row of a date.
    void AddCost(int id, int dateId, int tableType, int num, const QString &city, const QString &cityUa, double sum)
    {
        TIBSQL q(dm.DB);
        q.SetSQL(QStringLiteral("insert into SMR_COSTBUILD (ID, ID_DATE, TABLETYPE_ID, NUM, CITY, CITY_UA, SUMMA) "
                                "values (:ID, :D, :T, :N, :C, :CU, :S)"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ParamByName(QStringLiteral("D")).SetInteger(dateId);
        q.ParamByName(QStringLiteral("T")).SetInteger(tableType);
        q.ParamByName(QStringLiteral("N")).SetInteger(num);
        q.ParamByName(QStringLiteral("C")).SetString(city);
        q.ParamByName(QStringLiteral("CU")).SetString(cityUa);
        q.ParamByName(QStringLiteral("S")).SetDouble(sum);
        q.ExecQuery();
        q.Close();
        q.Transaction().CommitRetaining();
    }

    TTestDatabases Dbs;
    TdmData dm;
    ScopedRegionalSettings FSettings{QChar(','), QChar(' ')};
    ScopedLanguage FLanguage{QStringLiteral("ru")};

private:
    TdmData *FSavedDm = nullptr;
    bool FSavedRight = false;
};

// A double click on the row as the user makes it.
inline void DoubleClick(QTreeWidget *tree, QTreeWidgetItem *row)
{
    const QPoint at = tree->visualItemRect(row).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The texts of a column over every row of the tree, depth first.
inline QStringList ColumnTexts(QTreeWidget *tree, int column)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        texts << (*it)->text(column);
    return texts;
}
