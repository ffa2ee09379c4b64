// The shipped report templates, each on a fixture of its model: every name
// it reads is one the model answers; it is prepared in Russian and
// Ukrainian and in the three zero prints; its PDF shows the title, the
// headings, a row, the total in words, a signature and running page
// numbers; a long table repeats its column-number row on every sheet; its
// Excel 2007 workbook has one sheet with the number row as print titles and
// no empty rows above the table's marker.
//
// A template joins the checks by a row of TemplateCases(): its file, the
// fixture of its model and the texts its PDF must show.

#include "ExcelReadBack.h"
#include "Print2PTestSupport.h"
#include "RepExport.h"
#include "RepGrid.h"
#include "RepMeasure.h"
#include "TemplateNames.h"
#include "ClassPrint1P.h"
#include "ClassPrint2P.h"
#include "ClassPrint2P3Na.h"
#include "ClassPrint2PP.h"
#include "ClassPrint2PUDBN.h"
#include "ClassPrint3P.h"
#include "ClassPrintExp.h"
#include "ClassPrintSMR.h"
#include "SmetaTestSupport.h"
#include "UClassIspol.h"
#include "UClassRascenkaManual.h"
#include "UClassSmetaExpertiza.h"
#include "UClassSmetaManual.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"
#include "UClassDopzatrati.h"
#include "UClassPodpisi.h"
#include "UFReportCore.h"
#include "UReportWorkbook.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

const QString TemplatesFolder = QStringLiteral(BORVINA_DATA_DIR);

// A document to print: the fixture it lives on and a new model of it.
struct TTemplateDoc {
    std::shared_ptr<void> Keep;
    std::function<std::unique_ptr<TReportParam>()> Make;
};

struct TTemplateCase {
    // The template: document number, sub-type (-1 none; the model's own
    // sub-type decides the file) and 1 for the ДБН variant.
    const char *Label;
    int DocNumber;
    int Variant;
    // The fixture in the print language with that many table rows.
    std::function<TTemplateDoc(int lang, int rows)> Build;
    // Texts the first pages of the PDF show (read from the model or the
    // fixture): title, a heading, a row, the total in words, a signature.
    std::function<QStringList(TReportParam &model, int lang)> Expect;
    // The band of the table's rows (the column-number row stands before its
    // first row on every sheet).
    QString TableBand;
    // Names the model's GetValue answers.
    QStringList Extra{};
};

// --- Fixtures.

const char *const SignerName[2] = {"Иваненко И.И.", "Іваненко І.І."};

// A project's header texts, its total, an additional cost of the
// estimates and a signature of the print options of the kind.
void FillProject(TCollSmetaDocument &proj, int lang, int method)
{
    proj.FDigCount = 2;
    proj.LangPrn = lang;
    proj.set_TypeSmeta(method);
    proj.ProjNum = 12;
    proj.Num = QStringLiteral("12/2026");
    proj.ZakazNum = QStringLiteral("З-77");
    proj.NamePodryad = QStringLiteral("ТОВ Проектний інститут");
    proj.NameZakaz = QStringLiteral("Міська рада");
    proj.FSummaAll = 12345.67;
    proj.DopZat->Clear();
    auto tax = std::make_unique<TDopZatrati>();
    tax->Name[0] = QStringLiteral("НДС 20%");
    tax->Name[1] = QStringLiteral("ПДВ 20%");
    tax->Value = 2057.61;
    tax->IsLocSmt = true;
    tax->FDigCount = 255;
    proj.DopZat->Add(std::move(tax));
}

void SignFor(TPrintDoc &options)
{
    TCollPodpis &podpis = *options.Podpis;
    for (int i = 0; i < podpis.Count(); ++i)
        podpis.Item(i)->IsPrint = false;
    TPodpis &p = *podpis.Item(0);
    p.IsPrint = true;
    p.Dolg[0] = QStringLiteral("Главный инженер проекта");
    p.Dolg[1] = QStringLiteral("Головний інженер проекту");
    p.Name[0] = QString::fromUtf8(SignerName[0]);
    p.Name[1] = QString::fromUtf8(SignerName[1]);
}

// An estimate by price collections: `rows` rate lines (the first with kinds
// of design works and constructive elements), a note and a section of two
// lines.
struct TRatesWorld {
    TRatesWorld(int lang, int method, int rows)
    {
        ResetRatesContext();
        FillProject(Proj, lang, method);
        Smeta.Num = QStringLiteral("2-1");
        Smeta.NameStrojka = QStringLiteral("Школа на 600 місць");
        TPrintDoc &o = *Smeta.PrintOpt->Item(1);
        o.IsPrintNote = true;
        o.IsPrintVidRabotRasc = true;
        o.IsPrintProjPartRasc = true;
        o.IsPrintPrilogKStr = true;
        o.IsPrintNomZakazaStr = true;
        SignFor(o);
        TCollRascenkaParent &rasc = *Smeta.Rasc;
        for (int i = 1; i <= rows; ++i) {
            auto line = std::make_unique<TPrintedLine>(QStringLiteral("Р%1").arg(i));
            line->FSumma = 100 * i;
            if (i == 1) {
                AddPrintKind(*line->Proc, 1, QStringLiteral("Архітектурні рішення"), 60, 600, true);
                AddPrintKind(*line->Proc, 2, QStringLiteral("Конструктивні рішення"), 40, 400, true);
                TCollConstructiv set;
                AddPrintElement(set, 11, QStringLiteral("Фундаменти"), 30, true);
                AddPrintElement(set, 12, QStringLiteral("Стіни"), 70, true);
                line->ProjPart->AddItem(set);
                line->ProjPart->SummWOConstr = 1000;
            }
            rasc.Add(std::move(line));
        }
        auto note = std::make_unique<TRascenkaNote>();
        note->NameUser = QStringLiteral("Примітка до кошторису");
        rasc.Add(std::move(note));
        auto section = std::make_unique<TRascenkaRazdel>(nullptr);
        section->NameUser = QStringLiteral("Розділ 1");
        TCollRascenkaParent &inner = *section->CollRasc;
        for (const char *tag : {"Д1", "Д2"}) {
            auto line = std::make_unique<TPrintedLine>(QString::fromUtf8(tag));
            line->FSumma = 50;
            inner.Add(std::move(line));
        }
        inner.FSummaBezNds = 100;
        rasc.Add(std::move(section));
        rasc.FSummaBezNds = 5000;
    }
    ~TRatesWorld() { ResetRatesContext(); }

    TCollSmetaDocument Proj;
    TSmetaDocumentBase Smeta{&Proj};
};

// An estimate from the cost of construction works: its calculation, a
// design stage, two kinds of design works and `rows` calculation lines.
struct TSmrWorld {
    TSmrWorld(int lang, int method, int rows)
    {
        ResetRatesContext();
        FillProject(Proj, lang, method);
        Smeta = std::make_unique<TSmetaDocumentSMR>(&Proj);
        Smeta->Num = QStringLiteral("3-1");
        Smeta->NameStrojka = QStringLiteral("Школа на 600 місць");
        Smeta->Square = 1500;
        Smeta->SquareCost = 12000;
        Smeta->EdIzmIndex = 0;
        Smeta->RaschetK = QStringLiteral("0,5*2");
        Smeta->FSummaBezKoeff = 10000;
        Smeta->FSummaBezStad = 9000;
        Smeta->FSumZP = 8000;
        TPrintDoc &o = *Smeta->PrintOpt->Item(3);
        o.IsPrintVidRabotSmeta = true;
        SignFor(o);
        TCollSmetaStadii &set = *Smeta->Stadii->Item(Smeta->Stadii->ActiveIndex);
        for (int i = 0; i < set.Count(); ++i)
            set.Item(i)->IsCalc = i == 0;
        for (int id : {1, 2}) {
            auto kindName = std::make_unique<TProcentName>();
            kindName->NameRU = QStringLiteral("Вид работ %1").arg(id);
            kindName->NameUa = QStringLiteral("Вид робіт %1").arg(id);
            RatesContext().VidRabName.Add(QString::number(id), std::move(kindName));
            auto kind = std::make_unique<TProcentRasc>();
            kind->ID = id;
            kind->FIsEnable = true;
            kind->Set_Value(Smeta->FStadSmeta, 50);
            kind->FSummaStatic = 4000;
            Smeta->Proc->Add(std::move(kind));
        }
        Smeta->Rasch->Clear();
        for (int i = 1; i <= rows; ++i) {
            auto line = std::make_unique<TDopZatrati>();
            line->Name[0] = QStringLiteral("Строка расчета %1").arg(i);
            line->Name[1] = QStringLiteral("Рядок розрахунку %1").arg(i);
            line->Value = 10 * i;
            line->FormulaDig = QStringLiteral("5#*%1").arg(2 * i);
            Smeta->Rasch->Add(std::move(line));
        }
    }
    ~TSmrWorld() { ResetRatesContext(); }

    TCollSmetaDocument Proj;
    std::unique_ptr<TSmetaDocumentSMR> Smeta;
};

// An estimate by labour: `rows` works, each done by an engineer on a labour
// contract and a surveyor on a civil-law contract, calculated from wages
// (type 0) or from the averaged indicator (type 1); the additional wage and
// the full cost as its cost components, printed in detail.
struct TLabourWorld {
    TLabourWorld(int lang, int method, int rows, int typeCalc)
    {
        FillProject(Proj, lang, method);
        Smeta = std::make_unique<TSmetaDocumentManual>(&Proj);
        Smeta->Num = QStringLiteral("3-1");
        Smeta->NameStrojka = QStringLiteral("Обстеження будівлі школи");
        Smeta->FTypeCalc3P = typeCalc;
        Smeta->FSumZP = 4200;
        Smeta->FSummaBezNds = 6400;
        TPrintDoc &o = *Smeta->PrintOpt->Item(2);
        o.IsPrint3P_Details = true;
        SignFor(o);
        for (int i = 1; i <= rows; ++i) {
            auto line = std::make_unique<TRascenkaManual>(0);
            line->Num = QString::number(i);
            line->Name = QStringLiteral("Робота %1").arg(i);
            TRascenkaManual &work = *line;
            Smeta->Rasc->Add(std::move(line));
            work.SetIsCalculate(true);
            for (int contract : {0, 1}) {
                auto isp = work.CollIsp->CreateIspol();
                isp->Dolgnost = contract ? QStringLiteral("Геодезист") : QStringLiteral("Инженер");
                isp->DolgnostUa = contract ? QStringLiteral("Геодезист") : QStringLiteral("Інженер");
                isp->KolDays = 3 + contract;
                isp->ZP1 = 700 - 100 * contract;
                isp->DogovorType = contract;
                TIspol &ref = *isp;
                work.CollIsp->Add(std::move(isp));
                ref.CalcIspol();
            }
        }
        Smeta->Rasch->Clear();
        for (const char *var : {"ЗП_ДОП", "КОМ"}) {
            auto line = std::make_unique<TDopZatrati>();
            line->FNameVar = QString::fromUtf8(var);
            line->Name[0] = QString::fromUtf8(var) + QStringLiteral(" рус");
            line->Name[1] = QString::fromUtf8(var) + QStringLiteral(" укр");
            line->Value = 1000;
            line->IsCalc = true;
            Smeta->Rasch->Add(std::move(line));
        }
    }

    TCollSmetaDocument Proj;
    std::unique_ptr<TSmetaDocumentManual> Smeta;
};

// A project's summary: `rows` estimates by price collections, one from
// construction cost (printed with its calculation on a second row) and one
// by labour without a kind of costs.
struct TSummaryWorld {
    TSummaryWorld(int lang, int method, int rows)
    {
        FillProject(Proj, lang, method);
        Proj.FSummaBezNDS = 10288.06;
        TPrintDoc &o = *Proj.PrintOpt->Item(0);
        o.IsPrintFullSMRin1P = true;
        SignFor(o);
        for (int i = 1; i <= rows; ++i) {
            auto *s = static_cast<TStubSmeta *>(Proj.Add(std::make_unique<TStubSmeta>(&Proj, tdBase)));
            s->Num = QStringLiteral("2-%1").arg(i);
            s->NameStrojka = QStringLiteral("Кошторис %1").arg(i);
            s->FSummaBezNds = 1000 + i;
        }
        auto *smr = static_cast<TSmetaDocumentSMR *>(Proj.Add(std::make_unique<TSmetaDocumentSMR>(&Proj)));
        smr->Num = QStringLiteral("4-1");
        smr->NameStrojka = QStringLiteral("Від вартості БМР");
        smr->FSummaBezNds = 5000;
        smr->RaschetST = QStringLiteral("1234,5 * 4,05 / 100");
        smr->Rasch->Clear();
        auto *labour = static_cast<TStubSmeta *>(Proj.Add(std::make_unique<TStubSmeta>(&Proj, tdManual)));
        labour->Num = QStringLiteral("3-1");
        labour->NameStrojka = QStringLiteral("Обстеження");
        labour->FSummaBezNds = 300;
        labour->Vidzatrat = vzNone;
    }

    TCollSmetaDocument Proj;
};

// An expertise calculation: its construction and equipment cost, the
// boundaries and the indicator of the main calculation, an additional
// calculation, a note and `rows` calculation lines.
struct TExpertizaWorld {
    TExpertizaWorld(int lang, int method, int rows)
    {
        FillProject(Proj, lang, method);
        Smeta = std::make_unique<TSmetaDocumentExpertiza>(&Proj);
        Smeta->Num = QStringLiteral("5-1");
        Smeta->Name = QStringLiteral("Експертиза проєкту школи");
        Smeta->NameZakaz = QStringLiteral("12/7");
        Smeta->WDate = QStringLiteral("01.02.2026");
        Smeta->Prim = QStringLiteral("Розрахунок попередній");
        Smeta->SMR = 5000000;
        Smeta->Oborud = 1000000;
        TRaschetExpertiza &main = *Smeta->FRaschetExpertiza;
        main.NumberTable = 0;
        main.BoundaryStr = QStringLiteral("5000-10000");
        main.ValueStr = QStringLiteral("0,5-0,4");
        main.RaschetK = QStringLiteral("0,5+(6000-5000)*(0,4-0,5)/(10000-5000)");
        main.Procent = 0.48;
        main.FSummaBezKoeff = 28800;
        Smeta->FRaschetExpertizaAdd->NumberTable = 1;
        Smeta->FRaschetExpertizaAdd->FSummaBezKoeff = 1200;
        SignFor(*Smeta->PrintOpt->Item(8));
        Smeta->Rasch->Clear();
        for (int i = 1; i <= rows; ++i) {
            auto line = std::make_unique<TDopZatrati>();
            line->Name[0] = QStringLiteral("Строка расчета %1").arg(i);
            line->Name[1] = QStringLiteral("Рядок розрахунку %1").arg(i);
            line->Value = 10 * i;
            line->IsCalc = true;
            Smeta->Rasch->Add(std::move(line));
        }
    }

    TCollSmetaDocument Proj;
    std::unique_ptr<TSmetaDocumentExpertiza> Smeta;
};

template <class TWorld, class TMake>
TTemplateDoc WorldDoc(std::shared_ptr<TWorld> world, TMake make)
{
    return {world, [world, make]() -> std::unique_ptr<TReportParam> { return make(*world); }};
}

// The first words of the total in words ("(одна тисяча ...").
QString WordsOf(TReportParam &model)
{
    const QString all = model.PublishedText(QStringLiteral("SummAllName"));
    const qsizetype open = all.indexOf(QLatin1Char('('));
    return open < 0 ? all : all.mid(open, 20);
}

QStringList Expect2P(TReportParam &model, int lang)
{
    return {QStringLiteral("№ 2-1"), model.PublishedText(QStringLiteral("THeadRashetStr")), QStringLiteral("Р1 П"),
            WordsOf(model), QString::fromUtf8(SignerName[lang])};
}

QStringList Expect2PP(TReportParam &model, int lang)
{
    return {QStringLiteral("№ 2-1"), model.PublishedText(QStringLiteral("THeadRashetBase")),
            QStringLiteral("Р1 К без Ки"), WordsOf(model), QString::fromUtf8(SignerName[lang])};
}

QStringList Expect3Na(TReportParam &model, int lang)
{
    return {QStringLiteral("№ 2-1"), model.PublishedText(QStringLiteral("THead05")), QStringLiteral("Р1 П"),
            WordsOf(model), QString::fromUtf8(SignerName[lang])};
}

QStringList ExpectSmr(TReportParam &model, int lang)
{
    return {QStringLiteral("3-1"), model.PublishedText(QStringLiteral("RashetStr")),
            lang == 1 ? QStringLiteral("Рядок розрахунку 1") : QStringLiteral("Строка расчета 1"), WordsOf(model),
            QString::fromUtf8(SignerName[lang])};
}

QStringList Expect1P(TReportParam &model, int lang)
{
    return {QStringLiteral("№ 12/2026"), model.PublishedText(QStringLiteral("THead20")), QStringLiteral("Кошторис 1"),
            WordsOf(model), QString::fromUtf8(SignerName[lang])};
}

QStringList Expect3P(TReportParam &model, int lang)
{
    const bool averaged = model.PublishedText(QStringLiteral("TypeCalcStr")) == QLatin1String("OP");
    return {QStringLiteral("№ 3-1"), model.PublishedText(averaged ? QStringLiteral("THeadOP20") : QStringLiteral("THeadZP20")),
            QStringLiteral("Робота 1"), WordsOf(model), QString::fromUtf8(SignerName[lang])};
}

// The ДБН form's headings are the template's own words.
QStringList Expect3PDbn(TReportParam &model, int lang)
{
    return {QStringLiteral("№ 3-1"), lang == 1 ? QStringLiteral("Перелік виконуваних робіт") : QStringLiteral("Перечень выполняемых работ"),
            QStringLiteral("Робота 1"), WordsOf(model), QString::fromUtf8(SignerName[lang])};
}

QStringList ExpectExp(TReportParam &model, int lang)
{
    return {QStringLiteral("№ 5-1"), model.PublishedText(QStringLiteral("THeadRashetStr")),
            lang == 1 ? QStringLiteral("Рядок розрахунку 1") : QStringLiteral("Строка расчета 1"), WordsOf(model),
            QString::fromUtf8(SignerName[lang])};
}

// The fixture of an estimate by price collections of the method (1 ДСТУ,
// 0 ДБН) printed by the model `make` makes.
template <class TMake>
std::function<TTemplateDoc(int, int)> RatesDoc(int method, TMake make)
{
    return [method, make](int lang, int rows) {
        return WorldDoc(std::make_shared<TRatesWorld>(lang, method, rows),
                        [make](TRatesWorld &w) -> std::unique_ptr<TReportParam> { return make(w.Smeta); });
    };
}

std::vector<TTemplateCase> TemplateCases()
{
    auto form2p = [](TSmetaDocumentBase &s) { return CreateClassPrint2P(&s); };
    auto check2p = [](TSmetaDocumentBase &s) { return CreateClassPrint2PP(&s); };
    auto form3na = [](int subType) { return [subType](TSmetaDocumentBase &s) { return CreateClassPrint2P3Na(&s, 91, subType); }; };
    auto smr = [](int lang, int rows) {
        return WorldDoc(std::make_shared<TSmrWorld>(lang, 0, rows),
                        [](TSmrWorld &w) { return CreateClassPrint2PDBN(w.Smeta.get()); });
    };
    // The summary of a project of the method in the chooser's sub-form.
    auto summary = [](int method, int subForm) {
        return [method, subForm](int lang, int rows) {
            return WorldDoc(std::make_shared<TSummaryWorld>(lang, method, rows), [subForm](TSummaryWorld &w) {
                return std::unique_ptr<TReportParam>(CreateClassPrint1P(&w.Proj, subForm, nullptr));
            });
        };
    };
    // An estimate by labour of the method and calculation type in the
    // chooser's sub-form.
    auto labour = [](int method, int simpl, int typeCalc) {
        return [method, simpl, typeCalc](int lang, int rows) {
            return WorldDoc(std::make_shared<TLabourWorld>(lang, method, rows, typeCalc), [simpl](TLabourWorld &w) {
                return std::unique_ptr<TReportParam>(CreateClassPrint3P(w.Smeta.get(), simpl));
            });
        };
    };
    auto construction = [](int method) {
        return [method](int lang, int rows) {
            return WorldDoc(std::make_shared<TSmrWorld>(lang, method, rows), [](TSmrWorld &w) {
                return std::unique_ptr<TReportParam>(CreateClassPrintSMR(w.Smeta.get()));
            });
        };
    };
    auto expertiza = [](int method) {
        return [method](int lang, int rows) {
            return WorldDoc(std::make_shared<TExpertizaWorld>(lang, method, rows), [](TExpertizaWorld &w) {
                return std::unique_ptr<TReportParam>(CreateClassPrintExp(w.Smeta.get()));
            });
        };
    };
    const QString rates = QStringLiteral("_mdRascenki");
    return {
        {"01", 1, 0, RatesDoc(1, form2p), Expect2P, rates},
        {"01_DBN", 1, 1, RatesDoc(0, form2p), Expect2P, rates},
        {"03_DBN", 3, 1, smr, ExpectSmr, QStringLiteral("_ddRasch")},
        {"90", 90, 0, RatesDoc(1, check2p), Expect2PP, rates},
        {"90_DBN", 90, 1, RatesDoc(0, check2p), Expect2PP, rates},
        {"91", 91, 0, RatesDoc(1, form3na(4)), Expect3Na, rates},
        {"91 appendix 4", 91, 0, RatesDoc(1, form3na(5)), Expect3Na, rates},
        {"91_DBN", 91, 1, RatesDoc(0, form3na(4)), Expect3Na, rates},
        {"91_01", 91, 0, RatesDoc(1, form3na(6)), Expect3Na, rates},
        {"91_01_DBN", 91, 1, RatesDoc(0, form3na(6)), Expect3Na, rates},
        {"00", 0, 0, summary(1, 0), Expect1P, QStringLiteral("_mdSmet")},
        {"00_01", 0, 0, summary(5, 0), Expect1P, QStringLiteral("_mdSmet")},
        {"00_02", 0, 0, summary(5, 6), Expect1P, QStringLiteral("_mdSmet")},
        {"02", 2, 0, labour(1, 0, 0), Expect3P, rates},
        {"02 averaged indicator", 2, 0, labour(1, 0, 1), Expect3P, rates},
        {"02_01", 2, 0, labour(3, 0, 0), Expect3P, rates},
        {"02_01 simplified", 2, 0, labour(5, 1, 1), Expect3P, rates},
        {"02_02", 2, 0, labour(5, 6, 1), Expect3P, rates},
        {"02_DBN", 2, 1, labour(0, 0, 0), Expect3PDbn, QStringLiteral("_mdRascenkiDbn")},
        {"02_DBN averaged indicator", 2, 1, labour(0, 0, 1), Expect3PDbn, QStringLiteral("_mdRascenkiDbn")},
        {"03", 3, 0, construction(1), ExpectSmr, QStringLiteral("_ddSmrRasch")},
        {"03_01", 3, 0, construction(5), ExpectSmr, QStringLiteral("_ddSmrRasch")},
        {"08", 8, 0, expertiza(3), ExpectExp, QStringLiteral("_ddExpRasch")},
        {"08 by the standard of 2013", 8, 0, expertiza(1), ExpectExp, QStringLiteral("_ddExpRasch")},
        {"08_DBN", 8, 1, expertiza(0), ExpectExp, QStringLiteral("_ddExpRasch")},
    };
}

// --- Running a case.

// A report window's core with the case's model bound, measuring with the
// fixed measurer unless given another.
struct TCaseRun {
    TCaseRun(const TTemplateCase &c, int lang, int rows, std::shared_ptr<ITextMeasurer> measurer = {})
        : Case(c), Doc(c.Build(lang, rows))
    {
        Core.ProgramFolder = TemplatesFolder;
        Core.SetClassPrintFR(Doc.Make());
        Core.Report1().SetMeasurer(measurer ? measurer : std::make_shared<TFixedMeasurer>());
    }
    bool Load(QString &error) { return Core.LoadReport(Core.Report1(), Case.DocNumber, Case.Variant, false, true, error); }
    QString File() const { return Core.TemplateFileFor(Case.DocNumber, Case.Variant); }
    TReportParam &Model() { return *Core.ClassPrintFR(); }
    TPreparedPages &Pages() { return Core.Report1().PreparedPages(); }

    const TTemplateCase &Case;
    TTemplateDoc Doc;
    TFReportCore Core;
};

std::string CaseLabel(const TTemplateCase &c, int lang = -1, int zero = -1)
{
    std::string s = c.Label;
    if (lang >= 0)
        s += lang == 1 ? " uk" : " ru";
    if (zero >= 0)
        s += " zero " + std::to_string(zero);
    return s;
}

// Whether the band's first two memos read "1" and "2": a column-number row.
bool IsNumberRow(const TPreparedBand &band)
{
    QStringList texts;
    for (const TReportObject &o : band.Objects)
        if (o.IsMemo())
            texts << o.Lines.join(QString()).trimmed();
    return texts.size() >= 2 && texts[0] == QLatin1String("1") && texts[1] == QLatin1String("2");
}

// --- The checks.

TEST(ReportTemplates, EveryNameIsOneTheModelAnswers)
{
    for (const TTemplateCase &c : TemplateCases()) {
        TCaseRun run(c, 0, 3);
        ASSERT_TRUE(QFile::exists(run.File())) << run.File().toStdString();
        EXPECT_EQ(StrayTemplateNames(run.File(), run.Core, c.Extra), QStringList()) << CaseLabel(c);
    }
}

// The check itself: a stray name, a field no dataset lists and a dataset
// the model has not are named with their file.
TEST(ReportTemplates, TheNamesCheckNamesFileAndName)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("report/fragments"));
    auto put = [&dir](const QString &name, const char *text) {
        QFile f(dir.filePath(QStringLiteral("report/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    put(QStringLiteral("01.rep"), R"(<report><page>
      <masterData name="md" dataset="udRascenki" height="5">
        <memo>[NameSmeta] [udRascenki."udRascenkiName"] [[x] 'literal' [IsPrintVidRabotRasc and Page]</memo>
      </masterData>
      <include file="fragments/bad.xml"/>
    </page></report>)");
    put(QStringLiteral("fragments/bad.xml"), R"(<fragment>
      <masterData name="md2" dataset="udNoSuch" height="5" visible="NoSuchFlag &lt;&gt; ''">
        <memo>[udRascenki.NoSuchField] [udRascenkiCount]</memo>
      </masterData></fragment>)");
    const TTemplateCase c = TemplateCases().front();
    TCaseRun run(c, 0, 1);
    run.Core.ProgramFolder = dir.path();
    EXPECT_EQ(StrayTemplateNames(run.File(), run.Core),
              (QStringList{"bad.xml: NoSuchFlag", "bad.xml: udNoSuch", "bad.xml: udRascenki.NoSuchField",
                           "bad.xml: udRascenkiCount"}))
        << "an integer property reads as an empty text";
}

TEST(ReportTemplates, PreparedInBothLanguagesAndEveryZeroPrint)
{
    for (const TTemplateCase &c : TemplateCases())
        for (int lang : {0, 1})
            for (int zero : {0, 1, 2}) {
                TCaseRun run(c, lang, 3);
                run.Model().SetPrintSmetZeroInt(zero);
                QString error;
                EXPECT_TRUE(run.Load(error)) << CaseLabel(c, lang, zero) << ": " << error.toStdString();
                EXPECT_GT(run.Pages().Count(), 0) << CaseLabel(c, lang, zero);
            }
}

TEST(ReportTemplates, PdfShowsTheDocumentWithRunningPageNumbers)
{
    QTemporaryDir dir;
    for (const TTemplateCase &c : TemplateCases())
        for (int lang : {0, 1}) {
            // Laid out with the fonts of the PDF, as the report window does.
            QBuffer sink;
            sink.open(QIODevice::WriteOnly);
            QPdfWriter device(&sink);
            device.setResolution(600);
            TCaseRun run(c, lang, 30, std::make_shared<TFontMetricsMeasurer>(&device));
            QString error;
            ASSERT_TRUE(run.Load(error)) << CaseLabel(c, lang) << ": " << error.toStdString();
            // BORVINA_TEMPLATE_PDF_DIR keeps the PDFs for a look.
            const QString keep = qEnvironmentVariable("BORVINA_TEMPLATE_PDF_DIR");
            const QString pdf = QDir(keep.isEmpty() ? dir.path() : keep)
                                    .filePath(QString::fromLatin1(c.Label) + (lang == 1 ? "_uk" : "_ru") + ".pdf");
            ASSERT_TRUE(ExportPdf(run.Pages(), pdf, TPdfOptions{}, error)) << error.toStdString();
            const QString text = PdfText(pdf);
            for (const QString &expected : c.Expect(run.Model(), lang))
                EXPECT_TRUE(text.contains(OneSpaced(expected))) << CaseLabel(c, lang) << ": no \""
                                                                << expected.toStdString() << "\"";
            ASSERT_GE(run.Pages().Count(), 2) << CaseLabel(c, lang) << ": thirty rows take more than a sheet";
            for (int page = 1; page <= run.Pages().Count(); ++page) {
                // "- N -" heads the page; pdftotext drops its narrow blanks.
                const QString pageText = PdfText(pdf, page, true);
                EXPECT_TRUE(QString(pageText).remove(QLatin1Char(' ')).startsWith(QStringLiteral("-%1-").arg(page)))
                    << CaseLabel(c, lang) << ": page " << page << ": " << pageText.left(80).toStdString();
            }
        }
}

TEST(ReportTemplates, SixtyRowsRepeatTheColumnNumberRowOnEverySheet)
{
    for (const TTemplateCase &c : TemplateCases()) {
        TCaseRun run(c, 1, 60);
        QString error;
        ASSERT_TRUE(run.Load(error)) << CaseLabel(c) << ": " << error.toStdString();
        ASSERT_GE(run.Pages().Count(), 2) << CaseLabel(c);
        int sheetsWithRows = 0;
        for (int p = 0; p < run.Pages().Count(); ++p) {
            bool numbers = false;
            bool rowsBeforeNumbers = false;
            bool rows = false;
            for (const TPreparedBand &band : run.Pages().Page(p).Bands) {
                if (band.Name == c.TableBand) {
                    rows = true;
                    rowsBeforeNumbers = rowsBeforeNumbers || !numbers;
                }
                numbers = numbers || IsNumberRow(band);
            }
            if (!rows)
                continue;
            ++sheetsWithRows;
            EXPECT_TRUE(numbers && !rowsBeforeNumbers) << CaseLabel(c) << ": sheet " << p + 1;
        }
        EXPECT_GE(sheetsWithRows, 2) << CaseLabel(c);
    }
}

TEST(ReportTemplates, WorkbookHasOneSheetWithPrintTitlesOnTheNumberRow)
{
    QTemporaryDir dir;
    std::vector<TGridSheet> written;
    TWorkbookWriter saved = ReportWorkbookWriter();
    ReportWorkbookWriter() = [&written](const std::vector<TGridSheet> &sheets, const QString &file,
                                        TWorkbookFormat format, QString &error) {
        written = sheets;
        return WriteReportWorkbook(sheets, file, format, error);
    };
    for (const TTemplateCase &c : TemplateCases()) {
        TCaseRun run(c, 1, 5);
        QString error;
        ASSERT_TRUE(run.Load(error)) << CaseLabel(c) << ": " << error.toStdString();
        // As the report window exports one document.
        TRepPartParamList &parts = run.Core.RepPartParamList;
        parts.AddReport(run.Model().GetRightText(), run.Model().GetSheetNomerXLSX(), 1, 1, run.Pages().Count());
        const QString file = dir.filePath(QString::fromLatin1(c.Label) + ".xlsx");
        ASSERT_TRUE(ExportReportWorkbook(run.Pages(), &parts, run.Model().GetProgName(), file, TWorkbookFormat::Xlsx,
                                         error))
            << CaseLabel(c) << ": " << error.toStdString();
        ASSERT_EQ(written.size(), 1u) << CaseLabel(c);
        const TGridSheet &sheet = written.front();

        int numberRow = -1;
        int markerRow = -1;
        std::vector<bool> text(size_t(sheet.RowCount()), false);
        for (const TGridCell &cell : sheet.Cells) {
            for (int r = cell.Row; !cell.Text.trimmed().isEmpty() && r < cell.Row + cell.RowSpan; ++r)
                text[size_t(r)] = true;
            if (cell.Name == QLatin1String("_mdp1") || cell.Name == QLatin1String("_mdp3"))
                markerRow = markerRow < 0 ? cell.Row : std::min(markerRow, cell.Row);
        }
        for (int r = 0; r < sheet.RowCount() && numberRow < 0; ++r) {
            QStringList row;
            for (const TGridCell &cell : sheet.Cells)
                if (cell.Row == r)
                    row << cell.Text.trimmed();
            if (row.size() >= 2 && row.contains(QStringLiteral("1")) && row.contains(QStringLiteral("2")) &&
                row.contains(QStringLiteral("3")))
                numberRow = r;
        }
        ASSERT_GE(numberRow, 0) << CaseLabel(c) << ": no column-number row";
        EXPECT_EQ(sheet.PrintTitlesRow, numberRow + 1) << CaseLabel(c);
        ASSERT_GE(markerRow, 0) << CaseLabel(c) << ": no table marker";
        for (int r = 0; r < markerRow; ++r) {
            if (!text[size_t(r)]) {
                EXPECT_LT(sheet.RowHeights[size_t(r)], 0.5) << CaseLabel(c) << ": empty row " << r + 1;
            }
        }
        EXPECT_TRUE(ZipMember(file, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("_xlnm.Print_Titles")))
            << CaseLabel(c);
    }
    ReportWorkbookWriter() = saved;
}

} // namespace
