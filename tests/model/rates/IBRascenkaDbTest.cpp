// Normative rate records written to and read from table RASC.

#include "NormativeDbTest.h"
#include "TestSupport.h"
#include "UClassIBRascenkaParent.h"
#include "UIBRascenkaDB.h"
#include "UPIRExceptions.h"

#include <gtest/gtest.h>

namespace {

// Writes a standard and a metal record to RASC with WriteIBRascRow, looks at the raw columns with
// a query, then rebuilds both records with ReadIBRascRow. One TIBSQL object serves the writes, the
// query and the reads, and the query is closed before the reads begin. Each step works on the rows
// left by the one before.
class IBRascenkaDb : public NormativeDbTest {};

TEST_F(IBRascenkaDb, RecordsAreWrittenEncipheredAndReadBack)
{
    TIBSQL q(*Db);
    TIBRascenkaUa rate;
    rate.setObosnov(QStringLiteral("П1-3-4"));
    rate.SetName(0, QStringLiteral("Проект сети"));
    rate.SetName(1, QStringLiteral("Проєкт мережі"));
    rate.A = 150;
    rate.B = 2.5;
    WriteIBRascRow(q, rate);

    TIBRascenkaKonstMetal metal;
    metal.ClearRasc();
    metal.setObosnov(QStringLiteral("Н2-1-2"));
    metal.SetCost(1, 2, 77.5);
    WriteIBRascRow(q, metal);

    // A second write of the same code updates its row.
    rate.A = 175;
    // Two codes are expected below, so this write must not add a third row; A later reads back as
    // 175, not 150.
    WriteIBRascRow(q, rate);

    q.SetSQL(QStringLiteral("select OBOSNOV, CT, RS, SEARCHNAME, STATE from RASC order by OBOSNOV"));
    q.ExecQuery();
    QStringList codes;
    for (; !q.Eof(); q.Next()) {
        codes << q.FieldByName(QStringLiteral("OBOSNOV")).AsString().trimmed();
        const QByteArray rs = q.FieldByName(QStringLiteral("RS")).AsBytes();
        if (codes.last().contains(QStringLiteral("П1"))) {
            EXPECT_EQ(rs, IBRascToBlob(rate));
            EXPECT_EQ(q.FieldByName(QStringLiteral("CT")).AsInteger(), 1);
            EXPECT_EQ(q.FieldByName(QStringLiteral("SEARCHNAME")).AsString(), QStringLiteral(" ПРОЕКТ СЕТИ "));
        } else {
            EXPECT_EQ(rs, IBRascToBlob(metal));
            EXPECT_EQ(q.FieldByName(QStringLiteral("CT")).AsInteger(), 2);
        }
    }
    q.Close();
    // Codes are stored in full: П1-3-4 becomes 00П1, 0003, 0004 and eight zeros. Н sorts before П,
    // so the metal row comes first.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("00Н200010002") + QString(8, QChar('0')),
                                  QStringLiteral("00П100030004") + QString(8, QChar('0'))}));

    // Only the column changes here, so the ssPartDeleted read back below must come from STATE.
    Exec(QStringLiteral("update RASC set STATE = 2 where OBOSNOV starting with '00П1'"));

    std::unique_ptr<TIBRascenkaParent> read = ReadIBRascRow(q, QStringLiteral("П1-3-4"), 1, QStringLiteral("П1"));
    ASSERT_TRUE(read);
    auto *readRate = dynamic_cast<TIBRascenkaUa *>(read.get());
    ASSERT_TRUE(readRate);
    EXPECT_EQ(readRate->GetName(1), QStringLiteral("Проєкт мережі"));
    EXPECT_EQ(readRate->A, 175);
    EXPECT_EQ(readRate->TPBASE, 1);
    EXPECT_EQ(readRate->Shifr(), QStringLiteral("П1"));
    EXPECT_EQ(readRate->State, ssPartDeleted);

    // The full code finds the row just as the short one does.
    std::unique_ptr<TIBRascenkaParent> readMetal = ReadIBRascRow(q, QStringLiteral("00Н200010002") + QString(8, '0'));
    auto *m = dynamic_cast<TIBRascenkaKonstMetal *>(readMetal.get());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetCost(1, 2), 77.5);

    EXPECT_EQ(ReadIBRascRow(q, QStringLiteral("П1-3-5")), nullptr);

    // A record that cannot be stored leaves the table as it was.
    TIBRascenkaUa none(ctRascNone);
    // ctRascNone leaves the record without a kind to store, so the write throws.
    none.setObosnov(QStringLiteral("П1-9-9"));
    EXPECT_THROW(WriteIBRascRow(q, none), EPIRExceptions);
    EXPECT_EQ(ReadIBRascRow(q, QStringLiteral("П1-9-9")), nullptr);
}

} // namespace
