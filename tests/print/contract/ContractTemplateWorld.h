#pragma once
// A project whose contract price prints with every part of its template:
// `rows` estimates by price collections of design works, a cost structure
// whose coefficient of change of cost is calculated (so that the
// coefficient rows and the calculation tables print), the wage level, a
// tax line of the contract price, its total and a signature of the
// contract price's print options.

#include "ClassPrintDogCena.h"
#include "SmetaTestSupport.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassStructSmtCost.h"

inline const char *const ContractSignerName[2] = {"Петренко П.П.", "Петренко П.П."};

struct TContractWorld {
    // Method 1 prints with the plain template, method 3 with sub-type 1.
    TContractWorld(int lang, int method, int rows)
    {
        Proj.FDigCount = 2;
        Proj.LangPrn = lang;
        Proj.FTypeSmeta = method;
        Proj.Num = QStringLiteral("12/2026");
        Proj.NamePodryad = QStringLiteral("ТОВ Проектний інститут");
        Proj.NameZakaz = QStringLiteral("Міська рада");
        Proj.NameStrojka = QStringLiteral("Школа на 600 місць");
        for (int i = 1; i <= rows; ++i) {
            auto s = std::make_unique<TStubSmeta>(&Proj, tdBase);
            s->Num = QStringLiteral("2-%1").arg(i);
            s->NameStrojka = QStringLiteral("Кошторис %1").arg(i);
            s->FSummaBezNds = s->Amount = s->FSumZP = 1000 * i;
            s->SmetaKind = 0;
            s->Vidzatrat = vzProj;
            s->SetStadSmeta(3);
            Proj.Add(std::move(s));
        }
        Proj.FSums[vzProj] = 1000;
        TDogovorCena &dc = *Proj.DogovorCena;
        dc.SetIsPrintDCCalc(true);
        dc.PrintTypeDC = 1;
        dc.Norma.NormTime = dc.NormTime = 166;
        dc.Norma.ZPMid = 1000;
        dc.ZPMid = 9000;
        dc.Norma.ZPSmt = 1200;
        dc.ZPSmt = 10800;
        dc.ZPKoef = 9;
        TNaborCollStructSmtCost &set = dc.Norma2.NaborStru;
        set.Clear();
        set.SetTypeDSTUView(method >= 2 ? method : 0);
        auto table = std::make_unique<TCollStructSmtCost>(vzProektGroup);
        const struct {
            int num;
            const char *numStr, *ru, *ua;
            TKindGroupStructSmtCost group;
            double value, koef, calc;
        } items[] = {
            {0, "1", "Заработная плата", "Заробітна плата", kgSebest, 40, 1.2, 48},
            {1, "2", "Прочие затраты", "Інші витрати", kgSebest, 52, 1, 52},
            {2, "3", "Прибыль", "Прибуток", kgPribil, 8, 1, 8},
        };
        for (const auto &i : items) {
            auto item = std::make_unique<TStructSmtCost>();
            item->Num = i.num;
            item->NumStr = QString::fromUtf8(i.numStr);
            item->Name[0] = QString::fromUtf8(i.ru);
            item->Name[1] = QString::fromUtf8(i.ua);
            item->KindGroup = i.group;
            item->SetValue(i.value);
            item->Koef = i.koef;
            item->SetCalculated(i.calc);
            table->Add(std::move(item));
        }
        set.Add(std::move(table));
        dc.FNalog.Clear();
        auto tax = std::make_unique<TDopZatrati>();
        tax->Name[0] = QStringLiteral("НДС 20%");
        tax->Name[1] = QStringLiteral("ПДВ 20%");
        tax->Value = 2057.61;
        tax->FDigCount = 255;
        dc.FNalog.Add(std::move(tax));
        dc.FSummaDC_wo_Nalogs = 10288.06;
        dc.FSummaDC_full = 12345.67;
        TPrintDoc &o = *Proj.PrintOpt->Item(4);
        TCollPodpis &podpis = *o.Podpis;
        for (int i = 0; i < podpis.Count(); ++i)
            podpis.Item(i)->IsPrint = false;
        TPodpis &p = *podpis.Item(0);
        p.IsPrint = true;
        p.Dolg[0] = QStringLiteral("Директор");
        p.Dolg[1] = QStringLiteral("Директор");
        p.Name[0] = QString::fromUtf8(ContractSignerName[0]);
        p.Name[1] = QString::fromUtf8(ContractSignerName[1]);
    }
    std::unique_ptr<TClassPrintDogCena> Model() { return CreateClassPrintDogCena(&Proj, nullptr); }

    TCollSmetaDocument Proj;
};

// What the PDF of the contract price shows: the table's heading, a family
// total, the calculation's title, the total in words and the signature.
inline QStringList ContractExpect(TReportParam &model, int lang)
{
    const QString all = model.PublishedText(QStringLiteral("SummAllName"));
    return {model.PublishedText(QStringLiteral("THead70")),
            lang == 1 ? QStringLiteral("Всього за кошторисами форми 2-П") : QStringLiteral("Итого по сметам формы 2-П"),
            model.PublishedText(QStringLiteral("NameSmetaR")), all.mid(all.indexOf(QLatin1Char('(')), 20),
            QString::fromUtf8(ContractSignerName[lang])};
}
