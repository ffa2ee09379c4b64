#pragma once
// A fixture project for the contract-price models: estimates of every
// family as stubs with their sums, a plain contract price whose
// coefficients of change of cost are set per kind by hand-set structure
// tables, and the rows of the estimate list and of the calculation tables
// written out as text.

#include "ClassPrintDogCena.h"
#include "SmetaTestSupport.h"
#include "UClassDogovorCena.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassStructSmtCost.h"

#include <gtest/gtest.h>

class DogCenaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Proj.FDigCount = 2;
        Proj.LangPrn = 0;
        Proj.FTypeSmeta = 3;
        Proj.PrintOpt->Item(4)->RoundDig = 0;
        // Only the tables a test makes: every coefficient 1.
        DC().Norma2.NaborStru.Clear();
        DC().SetIsPrintDCCalc(true);
    }

    TStubSmeta &Stub(int kind, const char *num, const char *name, double sum, TVidZatrat vz = vzNone)
    {
        auto *s = static_cast<TStubSmeta *>(Proj.Add(std::make_unique<TStubSmeta>(&Proj, kind)));
        s->Num = QString::fromUtf8(num);
        s->NameStrojka = QString::fromUtf8(name);
        s->FSummaBezNds = s->Amount = sum;
        s->FSumZP = sum;
        s->Vidzatrat = vz;
        s->SetStadSmeta(3);
        return *s;
    }
    // An estimate by price collections of the survey kind (0 design).
    TStubSmeta &Stub2P(int smetaKind, const char *num, double sum, TVidZatrat vz)
    {
        TStubSmeta &s = Stub(tdBase, num, "Смета", sum, vz);
        s.SmetaKind = smetaKind;
        return s;
    }
    // A 3-П estimate of the calculation kind.
    TStubSmeta &Stub3P(int calc, const char *num, double sum, TVidZatrat vz)
    {
        TStubSmeta &s = Stub(tdManual, num, "Трудозатраты", sum, vz);
        s.TypeCalc3P = calc;
        return s;
    }

    TDogovorCena &DC() { return *Proj.DogovorCena; }
    // The structure table of the kinds (made when missing).
    TCollStructSmtCost &Table(TVidZatratSet kinds)
    {
        TNaborCollStructSmtCost &set = DC().Norma2.NaborStru;
        for (int i = 0; i < set.Count(); ++i)
            if (set.Item(i)->VidZat == kinds)
                return *set.Item(i);
        set.Add(std::make_unique<TCollStructSmtCost>(kinds));
        return *set.Item(set.Count() - 1);
    }
    // The coefficient of change of cost of the kinds, set by hand.
    void SetKoef(TVidZatratSet kinds, double k)
    {
        TCollStructSmtCost &t = Table(kinds);
        t.CheckKoefByUser = true;
        t.KoefByUser = k;
    }

    // Every row of udSmet as "NN|Stadii|Name|Col_4|Col_5|Col_6|Col_7".
    static QStringList Rows(TClassPrintDogCena &m)
    {
        QStringList rows;
        const int count = m.GetudSmetCount();
        for (int i = 0; i < count; ++i) {
            m.SetudSmetRecNo(i);
            QStringList cells;
            for (const char *name :
                 {"udSmetNN", "udSmetStadii", "udSmetName", "udSmetCol_4", "udSmetCol_5", "udSmetCol_6", "udSmetCol_7"})
                cells << m.PublishedText(QString::fromLatin1(name));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Every row of a calculation table as its fields joined by "|".
    static QStringList TableText(TClassPrintDogCena &m, TDogCenaTable table, int fields)
    {
        QStringList rows;
        const int count = m.TableCount(table);
        for (int i = 0; i < count; ++i) {
            m.SetTableRecNo(table, i);
            QStringList cells;
            for (int n = 1; n <= fields; ++n)
                cells << m.TableCell(table, n);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    TCollSmetaDocument Proj;
};
