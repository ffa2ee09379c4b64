// The transport corrections of the normative database on the registry
// transport lines: present, they multiply the accrual; missing, the line is
// built without them and the user is told which one is missing.

#include "IziskTestSupport.h"
#include "NormativeDbTest.h"

#include "UClassLogFile.h"
#include "Streams.h"
#include "UClassPopravka.h"

#include <QTemporaryDir>

namespace {

// Combines the normative database with the calculation of cost lines. A test first writes its
// corrections, then builds lines with InitIzisk, because the factor is taken over while the line
// is being built.
class IziskDb : public NormativeDb {
protected:
    static void SetUpTestSuite()
    {
        // A static method of the same name hides the inherited one, so the database setup has to
        // be called explicitly.
        NormativeDb::SetUpTestSuite();
        InitFoundation();
    }

    // Stores a correction as a serialized object under its code and links that code to a range of
    // justification codes.
    void WriteCorrection(const QString &code, double value)
    {
        TPopravka p;
        p.Code = code;
        p.Name[0] = u"Поправка на транспорт"_s;
        // Value and default are set alike, so the factor read back does not depend on which of the
        // two is used.
        p.FValue = p.FDefVal = value;
        TMemoryStream pr;
        p.SaveToStreamBase(pr);
        TIBSQL q(Dm->DB);
        q.SetSQL(u"insert into POPR (CODE, PR) values (:CODE, :PR)"_s);
        q.ParamByName(u"CODE"_s).SetString(code);
        q.ParamByName(u"PR"_s).SetBytes(pr.Bytes());
        q.ExecQuery();
        q.Close();
        q.Transaction().CommitRetaining();
        Exec(u"insert into POPRLINK (CODEPOPR, OBOSNOV1, OBOSNOV2) values (:C, :A, :B)"_s,
             {{"C", code}, {"A", u"00И00001000100010001"_s}, {"B", u"00И00001000100010099"_s}});
    }

    // Evaluates the list as an estimate does.
    void Run(TCollDopZatrati &list)
    {
        // Both initializations come before the sums, so they cannot reset what is published below
        // them.
        InitDopzatratiNull(prm);
        list.IniVariablesZero(prm);
        prm.add(u"СУМ_П_БАЗА_АВТО"_s, false, 8000);
        prm.add(u"СУМ_П"_s, false, 80000);
        prm.add(u"ДОГ_КОЭФ"_s, false, 1);
        list.SetDigCount(2);
        list.Calc(prm, false, 2);
    }

    ScopedRegionalSettings FRegional{QChar(','), QChar(' ')};
    Parametr prm;
};

TEST_F(IziskDb, TheTransportCorrectionMultipliesTheAccrual)
{
    WriteCorrection(u"00И00143000000000000"_s, 1.25);
    TCollDopZatrati list;
    QStringList messages;
    auto line = std::make_unique<TDopZatrati>();
    InitIzisk(u"INTERNAL_TRANSPORT1"_s, line.get(), 0, &messages);
    // The list takes ownership of the line; the reference is fetched again by index because the
    // pointer is empty after the move.
    TDopZatrati &in = *list.GetItem(list.Add(std::move(line)));
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(in.Koeff.GetCount(), 1);
    EXPECT_EQ(in.Koeff.GetItem(0)->TypeKoef, 1);
    EXPECT_EQ(in.Koeff.GetItem(0)->get_Value(), 1.25);

    Prm(in, u"П1"_s).SetFormula(u"12"_s);
    Run(list);
    EXPECT_EQ(Prm(in, u"К_1"_s).Summa, 1.25);
    // The result divided by the factor is 8000, a tenth of the 80 000 published; the base figure
    // below relates to 8000 in the same way: 800 * 1.25 = 1000.
    EXPECT_EQ(in.Value, 10000);
    double base = 0;
    prm.get(u"ВНУТР_ТРАНСП_Р1"_s, base);
    EXPECT_EQ(base, 1000);
    // Every calculation applies the factor once.
    Run(list);
    EXPECT_EQ(in.Value, 10000);
}

TEST_F(IziskDb, AMissingCorrectionLeavesTheFactorOneAndIsReported)
{
    QTemporaryDir dir;
    // The log goes to a temporary directory so that its lines can be compared with the message
    // given to the user.
    OpenLogFile(dir.filePath(u"Borvina.log"_s));
    // The internal transport has its correction, the external one not.
    WriteCorrection(u"00И00143000000000000"_s, 1);
    TCollDopZatrati list;
    QStringList messages;
    for (const QString &var : {u"INTERNAL_TRANSPORT1"_s, u"EXTERNAL_TRANSPORT1"_s}) {
        auto line = std::make_unique<TDopZatrati>();
        InitIzisk(var, line.get(), 0, &messages);
        list.Add(std::move(line));
    }
    const QStringList log = LogFile->Lines();
    // The lines were copied just before, so the log can be switched away while the temporary
    // directory still exists.
    OpenLogFile(QString());

    // Stops the test if the count is wrong, since the first message is indexed next.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"00И00144000000000000"_s)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(u"Витрати по зовнішньому транспорту"_s)) << messages[0].toStdString();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().contains(messages[0]));

    TDopZatrati &out = *list.GetItem(1);
    EXPECT_EQ(out.Koeff.GetCount(), 0);
    Prm(*list.GetItem(0), u"П1"_s).SetFormula(u"12"_s);
    Prm(out, u"П1"_s).SetFormula(u"150"_s);
    Prm(out, u"П2"_s).SetFormula(u"2"_s);
    Run(list);
    // The figure fits 11 % of 88 000, that is 80 000 plus 8000 of internal transport, with no
    // correction applied.
    EXPECT_EQ(out.Value, 9680);
}

} // namespace
