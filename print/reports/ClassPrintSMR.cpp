/*
 * Builds the texts a report prints for an estimate whose cost is worked out from a construction
 * base: headings, the derivation of the base, stages, kinds of works, totals and the cost-change
 * index. A report reaches the getters by name through the published table, which extends the table
 * of TClassPrintFR. Stage rows also come as the dataset udStadii: its callback stores the row
 * number and then reads the field through those same names, so the row getters depend on that
 * number. Many getters blank their amounts when GetPrintSmetZero is set, while captions and names
 * stay. Where Smr() finds no estimate of this kind, the texts taken from it come out empty.
 */
#include "ClassPrintSMR.h"

#include "ClassCalculatorU.h"
#include "RepReport.h"
#include "StrUtilsQV.h"
#include "UClassCategorySMR.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"
#include "UClassTypeAndConst.h"
#include "Util.h"

#include <QDate>

#include <typeinfo>

namespace {

QString SmrNoHash(const QString &text) { return CHRTRAN(text, QStringLiteral("#"), QString()); }

// Appends a piece of the calculation detail on a line of its own; a blank
// piece adds nothing.
void SmrAddPiece(QString &text, const QString &lb, const QString &piece)
{
    // Only the test is trimmed; the piece itself goes in with its own spaces. The separator is put
    // in front, so the text never ends with a separator added here.
    if (!piece.trimmed().isEmpty())
        text += lb + piece;
}

// "\n" and the printable formula of a calculator, when it has one.
QString SmrFormulaOf(TCollCalculator *calc, int lang)
{
    // A missing calculator and a blank formula both give an empty string, so callers can append
    // the result without a test. The line break comes only together with a formula.
    if (!calc)
        return QString();
    const QString formula = calc->GetFormulaObem(true, false, lang, true);
    return formula.trimmed().isEmpty() ? QString() : QStringLiteral("\n") + formula;
}

} // namespace

// --- Creation.

TClassPrintSMR::TClassPrintSMR(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint)
    : TClassPrintFR(project, smeta, typePrint)
{
    // The row list must exist before SetReportForm, which takes the row count of the stage dataset
    // from it.
    FillStadii();
}

// The dataset's callback holds a pointer to this model, so the dataset is dropped while the model
// is still whole.
TClassPrintSMR::~TClassPrintSMR() { RemoveStadiiDataSet(); }

std::unique_ptr<TClassPrintSMR> CreateClassPrintSMR(TSmetaDocument *CDoc)
{
    // A null document is accepted and gives a model without project or estimate. The print type is
    // 3 in both cases; only calculation method 5 also gets subtype 1.
    auto model = std::make_unique<TClassPrintSMR>(CDoc ? CDoc->Project : nullptr, CDoc, 3);
    if (CDoc && CDoc->GetTypeDSTU() == 5)
        model->SetSubTypePrint(1);
    return model;
}

TSmetaDocumentSMR *TClassPrintSMR::Smr() const { return SmetaSMR(); }

// Collects, in their stored order, the stages marked IsCalc from the active stage set alone. A
// missing estimate, collection or set gives an empty list. The pointers are borrowed from the
// estimate, so a list that is kept, as FStadiiList is, must not outlive its stages.
std::vector<TSmetaStadii *> TClassPrintSMR::CalcStages() const
{
    std::vector<TSmetaStadii *> stages;
    TSmetaDocumentSMR *smr = Smr();
    const TCollSmetaStadii *set = smr && smr->Stadii ? smr->Stadii->Item(smr->Stadii->ActiveIndex) : nullptr;
    if (set)
        for (int i = 0; i < set->Count(); ++i)
            if (TSmetaStadii *stage = set->Item(i); stage && stage->IsCalc)
                stages.push_back(stage);
    return stages;
}

void TClassPrintSMR::FillStadii()
{
    // -1 means no current row: CurStadii then returns null and the row getters print nothing until
    // the dataset callback sets a real row.
    udStadiiRecNo = -1;
    FStadiiList = CalcStages();
}

// --- The stage dataset.

void TClassPrintSMR::RemoveStadiiDataSet()
{
    // The dataset leaves its report, if that is still there, as it goes.
    FudStadii.reset();
}

void TClassPrintSMR::SetReportForm(TReportHost *host)
{
    // The dataset of an earlier binding goes first, so binding again never leaves two under the
    // same name. With a null host, or a host without a report, the model simply ends up without a
    // stage dataset.
    RemoveStadiiDataSet();
    TClassPrintFR::SetReportForm(host);
    if (!host || !host->Report)
        return;
    auto ds = std::make_unique<TUserDataSet>();
    ds->Name = QStringLiteral("udStadii");
    ds->UserName = ds->Name;
    // These names must match the entries of ClassPrintSMRTable, because the callback below looks
    // each field up there.
    ds->Fields = QStringList{QStringLiteral("UdStadiiName"), QStringLiteral("UdStadiiValue"),
                             QStringLiteral("UdStadiiCalc"), QStringLiteral("UdStadiiCalcIndex")};
    // The row count is read once, here. If the stage list is filled again later, the dataset has
    // to be bound again to follow it.
    ds->RangeEndCount = StadiiCount();
    // The row number must be copied before the text is asked for, since the getters behind
    // PublishedText find their stage through udStadiiRecNo.
    ds->OnGetValue = [this](TUserDataSet &dataSet, const QString &field) {
        udStadiiRecNo = dataSet.RecNo;
        return QVariant(PublishedText(field.trimmed()));
    };
    // The report is handed a plain pointer and the model keeps ownership. The move into FudStadii
    // does not change the object's address, so the pointer given to the report stays valid.
    host->Report->AddDataSet(ds.get());
    FudStadii = std::move(ds);
}

TSmetaStadii *TClassPrintSMR::CurStadii() const
{
    // The check covers both -1 and a row past the end, and it has to come before the cast: -1
    // turned into size_t would be a huge index.
    return udStadiiRecNo >= 0 && udStadiiRecNo < StadiiCount() ? FStadiiList[size_t(udStadiiRecNo)] : nullptr;
}

QString TClassPrintSMR::GetUdStadiiName()
{
    const TSmetaStadii *stage = CurStadii();
    return stage ? stage->Name[LangIndex()] : QString();
}

QString TClassPrintSMR::GetUdStadiiValue()
{
    const TSmetaStadii *stage = CurStadii();
    if (!stage || GetPrintSmetZero())
        return QString();
    return FormatFloat(fmtKoef, stage->Value) + QStringLiteral(" %");
}

QString TClassPrintSMR::GetUdStadiiCalc()
{
    const TSmetaStadii *stage = CurStadii();
    if (!stage || GetPrintSmetZero())
        return QString();
    return FormatFloat(GetfmtPrn(), GetThousMult() * stage->Calc);
}

QString TClassPrintSMR::GetUdStadiiCalcIndex()
{
    const TSmetaStadii *stage = CurStadii();
    TSmetaDocumentSMR *smr = Smr();
    if (!stage || !smr || GetPrintSmetZero())
        return QString();
    // SumProc and IndexKoef are used as plain factors, with no division by 100. A stage of 1000
    // with an index of 1.1 and a SumProc of 0.9 gives 990, which GetThousMult then scales to the
    // printed unit.
    return FormatFloat(GetfmtPrn(), GetThousMult() * (stage->Calc * smr->IndexKoef * smr->SumProc));
}

// --- Captions.

bool TClassPrintSMR::GetIsPrintVidRabotSmeta()
{
    TSmetaDocumentSMR *smr = Smr();
    // The qualified call takes the print option from TReportParam; this override narrows it.
    // Without a single enabled kind of works the section is not printed, even when the option is
    // on.
    return TReportParam::GetIsPrintVidRabotSmeta() && smr && smr->Proc && smr->Proc->HaveEnableItems();
}

QString TClassPrintSMR::GetHaracterStr()
{
    if (TypeDSTU() == 0)
        return Caption("Характеристика предприятия, здания сооружения или вида работ",
                       "Характеристика підприємства, будівлі, споруди або виду робіт")
            .trimmed();
    return Caption("Характеристика объекта строительства или вида работ",
                   "Характеристика об'єкта будівництва або виду робіт")
        .trimmed();
}

QString TClassPrintSMR::GetRascStr()
{
    if (TypeDSTU() == 0)
        return Caption("№№ частей, глав, таблиц, §§ и пунктов, указаний к разделу или главе  Сборника цен на "
                       "проектные и изыскательские работы для строительства ",
                       "№№ частин, глав, таблиць, §§ і пунктів, вказівок до розділу або глави  Збірника цін на "
                       "проєктні й вишукувальні роботи для будівництва ");
    return Caption("Наименование документа обоснования и №№ частей, глав, таблиц, пунктов",
                   "Назва документу обгрунтування та №№ частин, глав, таблиць, пунктів");
}

QString TClassPrintSMR::GetRashetStr() { return Caption("Расчет стоимости", "Розрахунок вартості").trimmed(); }

QString TClassPrintSMR::GetCostStr()
{
    // The unit in the heading follows RoundDig: a non-zero value means thousands of hryvnias, zero
    // means hryvnias. Missing print options count as hryvnias.
    if (FPrintOpt && FPrintOpt->RoundDig != 0)
        return Caption("Стоимость, тыс.грн", "Вартість, тис.грн").trimmed();
    return Caption("Стоимость, грн", "Вартість, грн").trimmed();
}

QString TClassPrintSMR::GetNppStr()
{
    if (TypeDSTU() == 0)
        return QStringLiteral("№ п/п");
    return Caption("№ п/п", "Ч.ч.");
}

// The rate is fixed text. SummaSMR prints the same 1.2 as a literal divisor, so the two have to
// change together.
QString TClassPrintSMR::K1_2Str() { return Caption("К2 = 1.20 (НДС 20%)", "К2 = 1.20 (ПДВ 20%)"); }

QString TClassPrintSMR::GetIndexAllName()
{
    return Caption("Итого с учетом коэффициента увеличения стоимости проектных работ",
                   "Разом з урахуванням коефіцієнта збільшення вартості проектних робіт");
}

QString TClassPrintSMR::GetIndxObosnov()
{
    return Caption("(КНУ Руководство по определению стоимости ПИР (приказ №281), п. 2.9)",
                   "(КНУ Настанова з визначення вартості ПВР (наказ №281), п. 2.9)");
}

QString TClassPrintSMR::GetudVidRabotStr1(const QString &)
{
    return GetLangString(FLang, QStringLiteral("По видам проектных работ:"), QStringLiteral("За видами проєктних робіт:"));
}

QString TClassPrintSMR::GetStadiiAllName()
{
    return Caption("Итого с учетом стадий проектирования", "Разом з урахуванням стадій проєктування");
}

// --- The calculation base.

bool TClassPrintSMR::GetbSMRKoef91()
{
    // Unlike the other getters, this one throws when there is no document. The reference cast
    // below throws the same std::bad_cast for an estimate of another class, so a caller meets one
    // kind of failure.
    if (!FSmDoc)
        throw std::bad_cast();
    return dynamic_cast<TSmetaDocumentSMR &>(*FSmDoc).CheckSMRKoef91();
}

QString TClassPrintSMR::SMRFormula()
{
    TSmetaDocumentSMR *smr = Smr();
    if (!smr)
        return QString();
    // From method 2 on, the total of the base is printed under its own caption; methods 0 and 1
    // keep the text of the base class.
    if (TypeDSTU() >= 2)
        return Caption("Итого расчетной базы, тыс. грн. = ", "Разом розрахункової бази, тис. грн. = ") +
               smr->get_SummaSMR();
    return TClassPrintFR::SMRFormula();
}

QString TClassPrintSMR::SummaSMR()
{
    TSmetaDocumentSMR *smr = Smr();
    if (!smr)
        return QString();
    const int type = TypeDSTU();
    // With TypeCalcSMR 1 the base comes from a quantity and a unit cost. Methods 0 and 1 then show
    // just the finished amount, later ones the expression behind it.
    if (smr->TypeCalcSMR == 1) {
        if (type <= 1)
            return Caption("Стоимость СМР, тыс. грн. = ", "Вартість БМР, тис. грн. = ") + smr->get_SummaSMR();
        // The unit cost is divided by 1000 to bring it to thousands of hryvnias, and 1.2 takes the
        // VAT out. A Square of 1500 at 12000 prints as 1500 * 12.000 / 1.2, that is 15000
        // thousand. Only the expression is printed here; GetSMRDetail puts the result from
        // SMRFormula on the next line.
        QString text = Caption("Расчетная база: ", "Розрахункова база: ") +
                       FormatFloat(QStringLiteral("#0.##"), RoundF(2, smr->Square)) + QStringLiteral(" * ") +
                       FormatFloat(QStringLiteral("#0.000##"), RoundF(5, smr->SquareCost / 1000)) +
                       QStringLiteral(" / 1.2");
        // The coefficient appears under the same condition as the K1 line in GetSMRDetail, so the
        // expression and its explanation show up together.
        if (smr->CheckSMRKoef91())
            text += QStringLiteral(" * ") + FormatFloat(QStringLiteral("0.00"), smr->Koef91);
        return text;
    }
    const QString caption =
        type <= 1 ? Caption("Стоимость СМР, тыс. грн. = ", "Вартість БМР, тис. грн. = ")
                  : Caption("Cтоимость СМР по итогу глав 1-9 ССР (графа 4), тыс. грн. = ",
                            "Вартість БМР за підсумком глав 1-9 ЗКР (графа 4) , тис. грн. = ");
    // SmrFormulaOf starts with a line break, so the formula of an amount that has one stands on
    // the line below it.
    return caption + smr->get_SummaSMR() + SmrFormulaOf(smr->SummaSMRCollCalc.get(), FLang);
}

QString TClassPrintSMR::SummaOborud()
{
    TSmetaDocumentSMR *smr = Smr();
    if (!smr)
        return QString();
    const QString caption =
        TypeDSTU() <= 1 ? Caption("Стоимость оборудования, тыс. грн. = ", "Вартість устаткування, тис. грн. = ")
                        : Caption("Cтоимость оборудования по итогу глав 1-9 ССР (графа 5), тыс. грн. = ",
                                  "Вартість устаткування за підсумком глав 1-9 ЗКР (графа 5), тис. грн. = ");
    return caption + smr->GetSummaOborud() + SmrFormulaOf(smr->SummaOborudCollCalc.get(), FLang);
}

QString TClassPrintSMR::SummaSMRGeneral()
{
    TSmetaDocumentSMR *smr = Smr();
    if (!smr)
        return QString();
    // The caption has three tiers: methods 0 and 1, methods 2 to 4, and 5 upwards. The amount and
    // its formula are the same in each.
    const int type = TypeDSTU();
    QString caption;
    if (type <= 1)
        caption = Caption("Общая стоимость строительства, тыс. грн. = ", "Загальна вартість будівництва, тис. грн. = ");
    else if (type <= 4)
        caption = Caption("Общая стоимость СМР по итогу глав 1-9 ССР (графа 7), тыс. грн. = ",
                          "Загальна вартість БМР за підсумком глав 1-9 ЗКР (графа 7) , тис. грн. = ");
    else
        caption = Caption("Общая стоимость по итогу глав 1-9 ССР (графа 7), тыс. грн. = ",
                          "Загальна вартість за підсумком глав 1-9 ЗКР (графа 7) , тис. грн. = ");
    return caption + smr->GetSummaSMRGeneral() + SmrFormulaOf(smr->SummaSMRGeneralCollCalc.get(), FLang);
}

QString TClassPrintSMR::RaschetOborudStrText()
{
    TSmetaDocumentSMR *smr = Smr();
    if (!smr)
        return QString();
    QString text = GetLangString(FLang, QStringLiteral("Процент стоимости оборудования в общей стоимости, % = "),
                                 QStringLiteral("Відсоток вартості устаткування у загальній вартості, % = "));
    // With zero printing on, the caption stays and only the figure is left out, so the line still
    // appears on the sheet.
    if (!GetPrintSmetZero())
        text += smr->RaschetOborudStr;
    return text;
}

QString TClassPrintSMR::ProcentOborud()
{
    TSmetaDocumentSMR *smr = Smr();
    if (!smr)
        return QString();
    return Caption("Часть добавленной стоимости оборудования, % = ", "Частка доданої вартості устаткування, % = ") +
           smr->GetProcentOborud();
}

QString TClassPrintSMR::SummaSMRItog()
{
    TSmetaDocumentSMR *smr = Smr();
    if (!smr)
        return QString();
    // Shows how the equipment share enters the base. With amounts of 1000 and 200 and a share of
    // 30 the line under the caption reads 1000 + 200 * 30%. RashetSMRItog gives the result of it
    // on its own line.
    return Caption("Расчетная база:", "Розрахункова база:") + QLatin1Char('\n') + smr->get_SummaSMR() +
           QStringLiteral(" + ") + smr->GetSummaOborud() + QStringLiteral(" * ") + smr->GetProcentOborud() +
           QLatin1Char('%');
}

QString TClassPrintSMR::RashetSMRItog()
{
    TSmetaDocumentSMR *smr = Smr();
    if (!smr)
        return QString();
    return Caption("Итого расчетной базы, тыс. грн. = ", "Разом розрахункової бази, тис. грн. = ") +
           smr->GetSummaSMRWithOborud();
}

QString TClassPrintSMR::GetSMRDetail(const QString &lb)
{
    TSmetaDocumentSMR *smr = Smr();
    if (!smr)
        return QString();
    // Joins the whole derivation of the base into one text, with lb between the pieces. The order
    // matters, because later lines give the results and coefficients of earlier ones. Blank pieces
    // passed to SmrAddPiece leave no empty line behind.
    const int type = TypeDSTU();
    QString text;
    if (smr->Category) {
        const TCategorySMR &category = *smr->Category;
        text = (category.TypeRascheta == 1 ? Caption("Класс последствий = ", "Клас наслідків  = ")
                                           : Caption("Категория сложности = ", "Категорія складності = ")) +
               category.get_Category() + QStringLiteral(" (") + category.PrintPrim(type, FLang) + QLatin1Char(')');
    }
    // The separator is added whether or not there was a category, so without one the text begins
    // with lb.
    text += lb;
    if (smr->TypeCalcSMR == 1) {
        text += ListSmetaSMRProp(smr->EdIzmIndex, FLang) + QStringLiteral("= ") +
                FormatFloat(QStringLiteral("#0.00"), smr->Square) + lb;
        // Here lb follows the formula instead of leading it, because the separator before this
        // point is already in place and the next caption is appended directly.
        if (smr->SquareCollCalc) {
            const QString square = smr->SquareCollCalc->GetFormulaObem(true, false, FLang, true);
            if (!square.trimmed().isEmpty())
                text += square + lb;
        }
        text += Caption("Стоимость одного ", "Вартість одного ") + ListSmetaSMRProp_EdIzm(smr->EdIzmIndex, FLang) +
                QStringLiteral(",грн %s = ") + FormatFloat(QStringLiteral("#0"), smr->SquareCost);
        // The replacement runs over the whole text gathered so far, so it is done before more
        // pieces are added. The K1 line further down has a %s of its own and fills it in a
        // separate string.
        text.replace(QStringLiteral("%s"), Caption("(с НДС)", "(з ПДВ)"));
        if (smr->SquareCostCollCalc)
            SmrAddPiece(text, lb, smr->SquareCostCollCalc->GetFormulaObem(true, false, FLang, true));
        SmrAddPiece(text, lb, SummaSMR());
        SmrAddPiece(text, lb, SMRFormula());
        if (smr->CheckSMRKoef91()) {
            // The document cited for K1 depends on the method: 0 and 5 each have their own, the
            // rest share one. A Koef91 of 0.9 is printed as 0.90.
            QString k1;
            if (type == 0)
                k1 = QStringLiteral("К1= %s (ДБН 1.1-7-2000 п.3.2.2) ");
            else if (type == 5)
                k1 = Caption("К1= %s (КНУ Руководство по определению стоимости ПИР (приказ №281) п.2.4) ",
                             "К1= %s (КНУ Настанова з визначення вартості ПВР (наказ №281) п.2.4) ");
            else
                k1 = QStringLiteral("К1= %s (ДСТУ Б Д.1.1-7:2013 п.5.2.1) ");
            SmrAddPiece(text, lb, k1.replace(QStringLiteral("%s"), FormatFloat(QStringLiteral("#0.00"), smr->Koef91)));
        }
        SmrAddPiece(text, lb, K1_2Str());
    } else {
        text += SummaSMR();
        // The equipment lines are printed as one block or not at all: equipment cost, general
        // cost, percentage, share, expression, result. An equipment cost of zero or a method
        // outside 1 to 5 leaves only the construction cost.
        if (type >= 1 && type <= 5 && smr->SummaOborud != 0) {
            SmrAddPiece(text, lb, SummaOborud());
            SmrAddPiece(text, lb, SummaSMRGeneral());
            SmrAddPiece(text, lb, RaschetOborudStrText());
            SmrAddPiece(text, lb, ProcentOborud());
            SmrAddPiece(text, lb, SummaSMRItog());
            QString total = RashetSMRItog();
            if (lb != QStringLiteral("\n"))
                total.replace(QLatin1Char('\n'), QLatin1Char(' '));
            SmrAddPiece(text, lb, total);
        }
    }
    // These two indicator texts come last in both branches, and either one disappears when it is
    // blank.
    SmrAddPiece(text, lb, GetCostPokazStr());
    SmrAddPiece(text, lb, GetPokazRashetStr());
    return text;
}

QString TClassPrintSMR::GetProjectName()
{
    TSmetaDocumentSMR *smr = Smr();
    if (!smr)
        return QString();
    QString text = smr->NameStrojka.trimmed();
    // With zero printing on, only the name of the object is left; the derivation is made up of
    // amounts and is dropped whole.
    if (!GetPrintSmetZero())
        text += QLatin1Char('\n') + GetSMRDetail(QStringLiteral("\n"));
    return text;
}

QString TClassPrintSMR::GetRascName()
{
    TSmetaDocumentSMR *smr = Smr();
    if (!smr)
        return QString();
    // A NumberTable of -1 stands for no table chosen and gives an empty name.
    QString text = smr->NumberTable != -1 ? smr->getSMRTablePrintName(FLang) : QString();
    // The source of the unit cost matters only when the base was calculated from a quantity, hence
    // the test of TypeCalcSMR.
    if (smr->TypeCalcSMR == 1 && !smr->DateLetter.isEmpty()) {
        QString date;
        if (smr->GetTableSMRType() == 2) {
            // For table type 2 only the year is printed: 15.03.2024 gives 2024. A date that does
            // not fit the mask leaves the year empty but keeps the line. Other table types print
            // the date as it was entered.
            const QDate d = QDate::fromString(smr->DateLetter.trimmed(), QStringLiteral("dd.MM.yyyy"));
            date = Caption("Прогнозный показатель стоимости на %1 год, %2", "Прогнозний показник вартості на %1 рік, %2")
                       .arg(d.isValid() ? QString::number(d.year()) : QString(), smr->GetLetter(FLang));
        } else {
            date = Caption("Показатель стоимости по состоянию на %1, %2", "Показник вартості станом на %1, %2")
                       .arg(smr->DateLetter, smr->GetLetter(FLang));
        }
        text += QStringLiteral(";") + QLatin1Char('\n') + date;
    }
    return text;
}

QString TClassPrintSMR::GetRaschetCost()
{
    TSmetaDocumentSMR *smr = Smr();
    return smr && !GetPrintSmetZero() ? smr->RaschetST : QString();
}

QString TClassPrintSMR::GetKoefListName()
{
    // Works on the general document, so it does not need Smr(). Full coefficient names are used
    // only when the print options exist and ask for them.
    if (!FSmDoc || !FSmDoc->Koeff)
        return QString();
    const TCollKoefficent &k = *FSmDoc->Koeff;
    const bool full = FPrintOpt && FPrintOpt->IsPrintKoefsFullNames;
    return k.GetListKoef(k.vzColl, FLang, true, false, full, false, 0, false, KoeffListOwnerKind);
}

QString TClassPrintSMR::GetKoefRashetName()
{
    if (GetPrintSmetZero())
        return QString();
    return TClassPrintFR::GetKoefRashetName();
}

// --- Stages.

QString TClassPrintSMR::GetStadiiName()
{
    // The names, values and sums of the stages are three separate texts that walk the same list in
    // the same order, so line n of each belongs to one stage. Each entry is led by a carriage
    // return, which leaves the first line empty in all three; a change to one must be made in the
    // others.
    QString text;
    for (const TSmetaStadii *stage : CalcStages())
        text += QLatin1Char('\r') + stage->Name[LangIndex()];
    return text;
}

QString TClassPrintSMR::GetStadiiValue()
{
    QString text;
    for (const TSmetaStadii *stage : CalcStages())
        text += QLatin1Char('\r') + FormatFloat(fmtKoef, stage->Value) + QStringLiteral(" %");
    return text;
}

QString TClassPrintSMR::GetStadiiCalc()
{
    QString text;
    const QString mask = GetfmtPrn();
    for (const TSmetaStadii *stage : CalcStages())
        text += QLatin1Char('\r') + FormatFloat(mask, GetThousMult() * stage->Calc);
    return text;
}

QString TClassPrintSMR::GetStadiiAllValue()
{
    return GetPrintSmetZero() ? QString() : TClassPrintFR::GetStadiiAllValue();
}

// --- Kinds of design works.

QString TClassPrintSMR::GetVidRabotName1()
{
    TSmetaDocumentSMR *smr = Smr();
    QString text;
    // Only enabled kinds are listed. GetVidRabotValue and GetVidRabotSum use the same filter and
    // order, which keeps the three texts about the same items.
    if (smr && smr->Proc)
        for (int i = 0; i < smr->Proc->GetCount(); ++i)
            if (const TProcentRasc *item = smr->Proc->GetItem(i); item && item->FIsEnable)
                text += QLatin1Char('\r') + item->GetNameValue(FLang);
    return text;
}

QString TClassPrintSMR::GetVidRabotValue()
{
    TSmetaDocumentSMR *smr = Smr();
    // This text starts with one carriage return more than the names and sums do, and it is
    // returned even when there are no kinds of works.
    QString text = QStringLiteral("\r");
    if (!smr || !smr->Proc)
        return text;
    // Both the percentage and its result after coefficients depend on the stage of the estimate,
    // so the same stage index is used for the two.
    const int stage = smr->FStadSmeta;
    for (int i = 0; i < smr->Proc->GetCount(); ++i) {
        const TProcentRasc *item = smr->Proc->GetItem(i);
        if (!item || !item->FIsEnable)
            continue;
        // Coefficients are matched by the ID of the kind, not by position. A kind without a match
        // prints its bare percentage.
        const TKoefProc *koef = smr->KoefProc ? smr->KoefProc->ItemOfProc(item->ID) : nullptr;
        if (koef)
            text += QLatin1Char('\r') + koef->GetKoefList(FLang);
        text += QLatin1Char('\r') + FormatFloat(QStringLiteral("#0.##"), item->Get_Value(stage)) + QLatin1Char('%');
        // The multiplied result is added only when there are coefficients. A value of 12 that they
        // turn into 13.2 prints 12%, then the multipliers, then = 13.2%. The string labour is
        // needed for the call alone; its content is not used here.
        if (koef && koef->Koef.GetCount() > 0) {
            QString labour;
            text += koef->Koef.GetListMult(labour, QString()) + QStringLiteral(" = ") +
                    FormatFloat(QStringLiteral("#0.##"), item->get_ResultP(stage)) + QLatin1Char('%');
        }
    }
    return text;
}

QString TClassPrintSMR::GetVidRabotSum()
{
    TSmetaDocumentSMR *smr = Smr();
    QString text;
    if (smr && smr->Proc) {
        const QString mask = GetfmtPrn();
        for (int i = 0; i < smr->Proc->GetCount(); ++i)
            if (const TProcentRasc *item = smr->Proc->GetItem(i); item && item->FIsEnable)
                text += QLatin1Char('\r') + FormatFloat(mask, GetThousMult() * item->FSummaStatic);
    }
    return text;
}

QString TClassPrintSMR::GetVidRabotAllKt100()
{
    TSmetaDocumentSMR *smr = Smr();
    if (!smr || !smr->Proc)
        return QStringLiteral("1");
    // Turns the percentage sum into a multiplier: 85 gives 0.85 and 100 gives 1. Without kinds of
    // works the answer is 1, the neutral factor, so the sum stays as it is.
    return FloatToStr(smr->Proc->get_SumProcent() / 100);
}

QString TClassPrintSMR::GetVidRabotAllName()
{
    // The multiplier is compared as text, so this relies on GetVidRabotAllKt100 writing a full 100
    // percent as exactly 1. The first wording is used only when the kinds are not printed and the
    // multiplier really changes the sum.
    if (!GetIsPrintVidRabotSmeta() && GetVidRabotAllKt100() != QStringLiteral("1"))
        return Caption("Всего по смете с учетом коэффициента к видам проектных работ",
                       "Всього по кошторису з урахуванням коефіцієнта до видів проєктних робіт");
    return Caption("Итого по смете с учетом коэффициента к видам проектных работ",
                   "Разом по кошторису з урахуванням коефіцієнта до видів проєктних робіт");
}

QString TClassPrintSMR::GetVidRabotAllRashet()
{
    TSmetaDocumentSMR *smr = Smr();
    if (!smr || GetPrintSmetZero())
        return QString();
    // The multiplier is worked out as in GetVidRabotAllKt100 but kept as a number for the mask. A
    // sum of 50000 at 85 percent is shown as the factors 50000 and 0.85; the product itself is
    // left to GetVidRabotAllSum.
    const double share = smr->Proc ? smr->Proc->get_SumProcent() / 100 : 1;
    return FormatFloat(GetfmtPrn(), smr->FSummaWOProc) + QStringLiteral(" * ") + FormatFloat(fmtKoef, share);
}

QString TClassPrintSMR::GetVidRabotAllSum()
{
    TSmetaDocumentSMR *smr = Smr();
    if (!smr || GetPrintSmetZero())
        return QString();
    // The published name IndexAllValue starts from this same sum as its first factor, so the index
    // line continues from the total printed here.
    return FormatFloat(GetfmtPrn(), smr->GetSums(smr->FVidzatrat));
}

// --- Rows and totals.

QString TClassPrintSMR::GetRaschName()
{
    const TDopZatrati *line = CurRasch();
    return line ? line->Name[LangIndex()] : QString();
}

QString TClassPrintSMR::GetRaschRashet()
{
    const TDopZatrati *line = CurRasch();
    return line && !GetPrintSmetZero() ? SmrNoHash(line->FormulaDig) : QString();
}

QString TClassPrintSMR::GetDopZatratRashet()
{
    const TDopZatrati *line = CurDopZatrat();
    // The formula appears only for a row that has all three flags set; any other row keeps its
    // place with an empty formula.
    if (!line || GetPrintSmetZero() || !line->IsCalc || !line->IsLocSmt || !line->IsPrint)
        return QString();
    return SmrNoHash(line->FormulaDig);
}

QString TClassPrintSMR::GetSummAllName2()
{
    if (GetPrintSmetZero() || !FProj)
        return QString();
    // The amount is the total of the project, not of this estimate. It is rounded once, before
    // both uses, so that the figures and the words cannot differ in the last digit.
    const double sum = RoundF(FDigCount, FProj->FSummaAll);
    // The no-break space keeps the currency on the same line as the figure.
    return FormatFloat(fmtMillonCent, sum) + QChar(0xA0) + QStringLiteral("грн.") + QStringLiteral(" (") +
           MoneyAsString(true, FLang, sum).toLower() + QLatin1Char(')');
}

// --- The cost-change index.

namespace {

// Finds the variable that holds the result of the index calculation, by the name kept in the list.
// It returns null when there is no list, no such variable, or an entry of another class, and each
// caller must check for that.
TVarItem *SmrResultVar(TSmetaDocumentSMRCommon &smeta)
{
    TCollCalculator *list = smeta.KoefChangeCost.get();
    return list ? dynamic_cast<TVarItem *>(list->GetVarByName(list->ResultVar)) : nullptr;
}

} // namespace

QString TReportIndexTexts::IndxName(TSmetaDocumentSMRCommon &smeta, int lang)
{
    TVarItem *result = SmrResultVar(smeta);
    return result ? result->GetDiscript(lang) : QString();
}

QString TReportIndexTexts::IndxRashet(TSmetaDocumentSMRCommon &smeta)
{
    TVarItem *result = SmrResultVar(smeta);
    if (!result)
        return QString();
    TCollCalculator *list = smeta.KoefChangeCost.get();
    bool anyValues = false;
    QString error;
    // The script stands on the first line; the expression made from it and the value follow on the
    // second.
    const QString expression =
        TCalculator::GetExpression(result->GetScript(), list->ResultVar, false, false, anyValues, error, list);
    return result->GetScript() + QLatin1Char('\r') + expression + QStringLiteral(" = ") +
           FloatToStr(result->GetValue());
}

QString TReportIndexTexts::IndxVarList(TSmetaDocumentSMRCommon &smeta, int lang)
{
    TCollCalculator *list = smeta.KoefChangeCost.get();
    TVarItem *result = SmrResultVar(smeta);
    QString text;
    if (list)
        for (int i = 0; i < list->GetCount(); ++i) {
            auto *var = dynamic_cast<TVarItem *>(list->GetItemVar(i));
            // The result is left out because IndxRashet shows it with its formula. The others are
            // listed one per line, each closed by a semicolon and a carriage return, the last one
            // too.
            if (!var || var == result)
                continue;
            text += var->GetVarName() + QLatin1Char('=') + FloatToStr(var->GetValue()) + QStringLiteral(" (") +
                    var->GetDiscript(lang) + QLatin1Char(')') + QLatin1Char(';') + QLatin1Char('\r');
        }
    return text;
}

QString TReportIndexTexts::IsIndexPrint(TSmetaDocumentSMRCommon &smeta, int method)
{
    // The mark needs both method 5 and an active KoeffDC. The method is passed in by the caller,
    // so this text does not read it from the estimate itself.
    return method == 5 && smeta.KoeffDC && smeta.KoeffDC->GetIsActive() ? QStringLiteral("*") : QString();
}

// --- Published names.

const TPublishedTable &TClassPrintSMR::ClassPrintSMRTable()
{
    using C = TClassPrintSMR;
    // The table is built once, on the first call, and shared by all models of the class. Its
    // entries therefore receive the model as an argument and must not capture one.
    static const TPublishedTable table = [] {
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        t.Bool("bSMRKoef91", &C::GetbSMRKoef91);
        t.Str("ProjectName", &C::GetProjectName);
        t.Str("HaracterStr", &C::GetHaracterStr);
        t.Str("RascStr", &C::GetRascStr);
        t.Str("RashetStr", &C::GetRashetStr);
        t.Str("CostStr", &C::GetCostStr);
        t.Str("NppStr", &C::GetNppStr);
        t.Str("UdStadiiName", &C::GetUdStadiiName);
        t.Str("UdStadiiValue", &C::GetUdStadiiValue);
        t.Str("UdStadiiCalc", &C::GetUdStadiiCalc);
        t.Str("UdStadiiCalcIndex", &C::GetUdStadiiCalcIndex);
        // A pointer to a member function carries no default arguments, so this getter is wrapped
        // in a lambda that calls it without one.
        t.Add("udVidRabotStr1", TPublishedKind::String,
              [](TReportParam &m) { return QVariant(static_cast<C &>(m).GetudVidRabotStr1()); });
        t.Bool("IsPrintVidRabotSmeta", &C::GetIsPrintVidRabotSmeta);
        t.Str("IndexAllName", &C::GetIndexAllName);
        t.Str("IndxObosnov", &C::GetIndxObosnov);
        // The entries receive the general type TReportParam. The cast down holds only because this
        // table is published by TClassPrintSMR, so it must not be attached to an unrelated model.
        const auto smr = [](TReportParam &m) { return static_cast<C &>(m).Smr(); };
        t.Add("IndxName", TPublishedKind::String, [smr](TReportParam &m) {
            TSmetaDocumentSMR *s = smr(m);
            return QVariant(s ? TReportIndexTexts::IndxName(*s, m.GetLang()) : QString());
        });
        t.Add("IndxRashet", TPublishedKind::String, [smr](TReportParam &m) {
            TSmetaDocumentSMR *s = smr(m);
            return QVariant(s && m.PrintSmetZeroInt() != 1 ? TReportIndexTexts::IndxRashet(*s) : QString());
        });
        t.Add("IndxVarList", TPublishedKind::String, [smr](TReportParam &m) {
            TSmetaDocumentSMR *s = smr(m);
            return QVariant(s ? TReportIndexTexts::IndxVarList(*s, m.GetLang()) : QString());
        });
        t.Add("IsIndexPrint", TPublishedKind::String, [smr](TReportParam &m) {
            TSmetaDocumentSMR *s = smr(m);
            return QVariant(s ? TReportIndexTexts::IsIndexPrint(*s, s->GetTypeDSTU()) : QString());
        });
        t.Add("IndxValue", TPublishedKind::String, [smr](TReportParam &m) {
            TSmetaDocumentSMR *s = smr(m);
            return QVariant(s && !m.GetPrintSmetZero() ? FloatToStr(s->IndexKoef) : QString());
        });
        t.Add("IndexAllValue", TPublishedKind::String, [smr](TReportParam &m) {
            TSmetaDocumentSMR *s = smr(m);
            if (!s || m.GetPrintSmetZero())
                return QVariant(QString());
            // The mask follows the digit count of the model, as it does in IndexAllSum. With a sum
            // of 50000 and an index of 1.2 the text shows 50000 and 1.2 as factors, without the
            // product.
            const int digits = static_cast<C &>(m).DigCount();
            return QVariant(FormatFloat(GetRoundString(digits, true), s->GetSums(s->FVidzatrat)) +
                            QStringLiteral(" * ") + FloatToStr(s->IndexKoef));
        });
        t.Add("IndexAllSum", TPublishedKind::String, [smr](TReportParam &m) {
            TSmetaDocumentSMR *s = smr(m);
            if (!s || m.GetPrintSmetZero())
                return QVariant(QString());
            const int digits = static_cast<C &>(m).DigCount();
            // The total is taken from the estimate and not multiplied out from the factors shown
            // by IndexAllValue, so a change to how the index is applied has to reach both entries.
            return QVariant(FormatFloat(GetRoundString(digits, true), s->GetSummaBezNDSWithKoeffDC()));
        });
        return t;
    }();
    return table;
}

const TPublishedTable &TClassPrintSMR::Published() const { return ClassPrintSMRTable(); }
