#pragma once
// An estimate by price collections for the tests of the form 2-П models:
// rate lines whose printed texts are given (so that the tests see what the
// model composes of them), a note, a line that is not calculated, a
// section with two calculated lines (and a note and an uncalculated line
// of its own), kinds of works A (disabled), B and C on the first line, and
// its constructive elements. The model is bound to a report of the band
// engine, whose datasets the tests read as the engine does.

#include "ReportTestSupport.h"
#include "UClassCollRascenkaParent.h"
#include "UClassConstructiv.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassPrintFR.h"
#include "UClassRascenkaRazdel.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "URatesContext.h"
#include "URatesNames.h"

#include <gtest/gtest.h>

#include <memory>

// A rate line whose printed texts are given; it records how it was asked.
class TPrintedLine : public TRascenkaParent {
public:
    explicit TPrintedLine(const QString &tag, TRascenkaClassType kind = tpBase) : TRascenkaParent(kind), Tag(tag)
    {
        FIsCalculate = true;
        FDigCount = 2;
    }
    double CalcRasc(Parametr &, TCollRascAnalytic *, int) override { return FSumma; }
    void SaveToStream(TStream &, const TStreamProgress & = {}) override {}
    void LoadFromStream(TStream &, const TStreamProgress & = {}) override {}
    QString get_NameForPrint(int lang, bool withParams, QString &) override
    {
        NameLang = lang;
        NameWithFormula = withParams;
        return Tag + QStringLiteral("#осн");
    }
    QString get_HarakterForPrint(int, bool withPrim, bool fl_Obem) override
    {
        return Tag + QStringLiteral(" работа") + (withPrim ? QStringLiteral(" +прим") : QString()) +
               (fl_Obem ? QStringLiteral(" +показ") : QString());
    }
    QString get_PoprList(int, bool full) override { return Tag + (full ? QStringLiteral(" П полн") : QStringLiteral(" П")); }
    QString get_KoefList(int, bool, int typeDstu) override { return Tag + QStringLiteral(" К%1\n").arg(typeDstu); }
    QString get_KoefList_N2000(int, bool, int) override { return Tag + QStringLiteral(" К без Ки\n"); }
    QString get_ProcItog(int, const IPrintProcOptions *) override { return Tag + QStringLiteral(" итог видов"); }
    QString GetRaschetString() override { return Tag + QStringLiteral(" 1#2"); }
    QString GetRaschetFormula_() override { return Tag + QStringLiteral(" A+B"); }
    QString GetRaschetStringBasis() override { return Tag + QStringLiteral(" баз"); }
    QString GetRaschetFormulaBasis_() override { return Tag + QStringLiteral(" баз A+B"); }
    QString get_SummaForPrint(int thous) override { return Tag + (thous ? QStringLiteral(" тыс") : QStringLiteral(" грн")); }
    QString get_SummaBasis() override { return Tag + QStringLiteral(" 99,5"); }
    bool GetCommonKoef(const TKoefficent *koef, const TPopravka *, int, QString &text) override
    {
        text = koef ? koef->Code + QStringLiteral(" у ") + Tag + QLatin1Char('\n') : QString();
        return koef != nullptr;
    }

    QString Tag;
    int NameLang = -1;
    bool NameWithFormula = false;
};

// A kind of design works named in the rates context.
inline TProcentRasc &AddPrintKind(TCollProcentRasc &list, int id, const QString &name, double percent, double sum,
                                  bool enabled)
{
    auto kindName = std::make_unique<TProcentName>();
    kindName->NameRU = name;
    kindName->NameUa = name + QStringLiteral(" укр");
    RatesContext().VidRabName.Add(QString::number(id), std::move(kindName));
    auto item = std::make_unique<TProcentRasc>();
    item->ID = id;
    item->FStadProekt = 0;
    item->Set_Value(0, percent);
    item->FSummaStatic = sum;
    item->FIsEnable = enabled;
    TProcentRasc &ref = *item;
    list.Add(std::move(item));
    return ref;
}

// A constructive element named in the rates context.
inline void AddPrintElement(TCollConstructiv &set, int id, const QString &name, double percent, bool enabled)
{
    auto elementName = std::make_unique<TConstructivName>();
    elementName->NameRU = name;
    elementName->NameUa = name;
    RatesContext().ConstElList.Add(QString::number(id), std::move(elementName));
    auto element = std::make_unique<TConstructivElement>();
    element->SetId(id);
    element->SetValue(percent);
    element->SetISEnable(enabled);
    set.AddItem(std::move(element));
}

class Print2PFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRatesContext();
        Proj.FDigCount = 2;
        Proj.LangPrn = 0;
        Proj.set_TypeSmeta(1);
        Smeta.Num = QStringLiteral("2-1");
        Opt().IsPrintNote = false;
        Opt().IsPrintFormulaSymb = false;
        TCollRascenkaParent &rasc = *Smeta.Rasc;

        Rate = &Add(rasc, QStringLiteral("Р1"));
        Rate->FSumma = 100;
        AddPrintKind(*Rate->Proc, 1, QStringLiteral("А"), 10, 10, false);
        AddPrintKind(*Rate->Proc, 2, QStringLiteral("Б"), 60, 60, true);
        AddPrintKind(*Rate->Proc, 3, QStringLiteral("В"), 40, 40, true);
        TCollConstructiv set;
        AddPrintElement(set, 11, QStringLiteral("Фундаменты"), 30, true);
        AddPrintElement(set, 12, QStringLiteral("Стены"), 20, false);
        AddPrintElement(set, 13, QStringLiteral("Кровля"), 70, true);
        Rate->ProjPart->AddItem(set);
        Rate->ProjPart->SummWOConstr = 2000;

        auto note = std::make_unique<TRascenkaNote>();
        note->NameUser = QStringLiteral("Примечание сметы");
        Note = note.get();
        rasc.Add(std::move(note));

        Add(rasc, QStringLiteral("Р0")).FIsCalculate = false;

        auto section = std::make_unique<TRascenkaRazdel>(nullptr);
        section->NameUser = QStringLiteral("Раздел 1");
        Section = section.get();
        rasc.Add(std::move(section));
        TCollRascenkaParent &inner = *Section->CollRasc;
        InnerA = &Add(inner, QStringLiteral("Д1"));
        auto innerNote = std::make_unique<TRascenkaNote>();
        innerNote->NameUser = QStringLiteral("Примечание раздела");
        inner.Add(std::move(innerNote));
        Add(inner, QStringLiteral("Д0")).FIsCalculate = false;
        InnerB = &Add(inner, QStringLiteral("Д2"));
        inner.FSummaBezNds = 1234567.89;
        rasc.FSummaBezNds = 7654321.5;
    }
    void TearDown() override { ResetRatesContext(); }

    static TPrintedLine &Add(TCollRascenkaParent &list, const QString &tag, TRascenkaClassType kind = tpBase)
    {
        auto line = std::make_unique<TPrintedLine>(tag, kind);
        TPrintedLine &ref = *line;
        list.Add(std::move(line));
        return ref;
    }

    TPrintDoc &Opt() { return *Smeta.PrintOpt->Item(1); }

    // The value of a field of a dataset at a row, as the engine asks it.
    static QString Field(TUserDataSet &ds, int row, const QString &field)
    {
        ds.RecNo = row;
        return ds.OnGetValue(ds, field).toString();
    }
    static QStringList Column(TUserDataSet &ds, const QString &field)
    {
        QStringList values;
        for (int row = 0; row < ds.RangeEndCount; ++row)
            values << Field(ds, row, field);
        return values;
    }
    // Binds the model to the report and answers its names to the engine.
    void Bind(TClassPrintFR &model)
    {
        model.SetReportForm(&Host);
        Report.OnGetValue = [&model](const QString &name) { return QVariant(model.PublishedText(name)); };
    }

    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    ScopedLanguage Russian{QStringLiteral("ru")};
    TCollSmetaDocument Proj;
    TSmetaDocumentBase Smeta{&Proj};
    TPrintedLine *Rate = nullptr;
    TRascenkaParent *Note = nullptr;
    TRascenkaRazdel *Section = nullptr;
    TPrintedLine *InnerA = nullptr;
    TPrintedLine *InnerB = nullptr;
    TReport Report;
    TReportHost Host{&Report, nullptr};
};
