/*
 * Prepares the database and the user rights for tests of KOEFF rows, and keeps message boxes from
 * blocking them. The fixture saves each coefficient through SaveKoeffToBase while keeping it in
 * memory, then reads single columns or the entire coefficient back by code, using a new query
 * object for each access. The timer-driven watcher is independent of the database part and can
 * serve a test that opens modal boxes.
 */
#pragma once
// KOEFF fixtures of the coefficients window tests: rows written as the
// window writes them, read back by code.

#include "IBSQL.h"
#include "NormbaseTestSupport.h"
#include "UKoeffBase.h"

#include <QPushButton>

// Answers every question with Yes and every message with OK, keeping the
// texts shown.
class TYesWatcher {
public:
    // Polling works while a modal box blocks the caller, because the box runs its own event loop
    // and the timer fires there. The watcher must therefore exist before the call that opens the
    // box.
    TYesWatcher()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || !box->isVisible() || box->objectName() != QStringLiteral("fmQVMessageBox"))
                return;
            Texts << BoxText(box);
            // One visible button tagged IDYES is enough to make the box a question; a box without
            // one is answered with IDOK.
            bool question = false;
            for (QPushButton *button : box->findChildren<QPushButton *>())
                question = question || (button->isVisible() && button->property("tag").toInt() == IDYES);
            Answer(box, question ? IDYES : IDOK);
        });
        FTimer.start();
    }
    QStringList Texts;

private:
    QTimer FTimer;
};

class KoefDbTest : public NormbaseDbTest {
protected:
    KoefDbTest()
    {
        // Saved before the right is overwritten, so that the destructor can put the old value
        // back.
        FSavedUserRight = PravaOfCurrentUser.CanEditUserNb;
        PravaOfCurrentUser.CanEditNb = true;
        PravaOfCurrentUser.CanEditUserNb = true;
    }
    ~KoefDbTest() override { PravaOfCurrentUser.CanEditUserNb = FSavedUserRight; }

    // A row; the Russian name is the code unless given, the value the formula's.
    TKoefficent &Add(const char *code, int kind, const QString &parent, int num, const char *obosnov = "",
                     int state = 0, int level = 0, const char *name = nullptr, double value = 1)
    {
        auto k = std::make_unique<TKoefficent>();
        k->Code = QString::fromUtf8(code);
        k->BaseKind = kind;
        k->CodeParent = parent;
        k->Num = num;
        k->Sbornik = QString::fromUtf8(obosnov);
        k->set_StateI(state);
        k->Level = level;
        k->Name[0] = name ? QString::fromUtf8(name) : k->Code;
        // QString::number writes a decimal point and the formula takes a comma: 1.15 becomes
        // "1,15".
        k->set_FormulaI(QString::number(value).replace(QLatin1Char('.'), QLatin1Char(',')));
        k->set_FaktI(value);
        k->set_DefValI(value);
        TIBSQL q(dm.DB);
        SaveKoeffToBase(q, *k, true, false);
        // The vector holds pointers, so the returned reference stays valid when Rows grows with
        // later calls.
        Rows.push_back(std::move(k));
        return *Rows.back();
    }
    // STATE of the row, -1 when there is none.
    int StateOf(const QString &code)
    {
        return IntOf(QStringLiteral("select STATE from KOEFF where CODE = :C"), code);
    }
    QString ParentOf(const QString &code)
    {
        TIBSQL q(dm.DB);
        q.SetSQL(QStringLiteral("select CODEPAR from KOEFF where CODE = :C"));
        q.ParamByName(QStringLiteral("C")).SetString(code);
        q.ExecQuery();
        // A missing row reads as an empty parent, so a match with a non-empty code also proves
        // that the row exists.
        const QString parent = q.Eof() ? QString() : q.Fields(0).AsString();
        q.Close();
        return parent;
    }
    int IntOf(const QString &sql, const QString &code)
    {
        TIBSQL q(dm.DB);
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("C")).SetString(code);
        q.ExecQuery();
        // The statement must have a parameter named C and an integer in its first column. The -1
        // tells a purged row from one with STATE 0 or 1.
        const int v = q.Eof() ? -1 : q.Fields(0).AsInteger();
        q.Close();
        return v;
    }
    int Count()
    {
        TIBSQL q(dm.DB);
        q.SetSQL(QStringLiteral("select count(*) from KOEFF"));
        q.ExecQuery();
        const int v = q.Fields(0).AsInteger();
        q.Close();
        return v;
    }
    std::unique_ptr<TKoefficent> Read(const QString &code)
    {
        TIBSQL q(dm.DB);
        std::unique_ptr<TKoefficent> k;
        LoadKoeffFromBase(q, code, k);
        return k;
    }

    std::vector<std::unique_ptr<TKoefficent>> Rows;

private:
    bool FSavedUserRight = false;
};
