/*
 * Supplies the texts of an estimate priced from construction cost: title block, table headers,
 * cost calculation, coefficients, design stages, kinds of works, additional costs and the grand
 * total. Sums such as FSummaBezKoeff, FSummaBezStad and FSummaAll are read as stored, so the
 * calculation must be done before printing. ProjectType chooses between two sets of wording.
 * Stages and kinds print as multi-line texts, and StageTexts and KindTexts hold the filters that
 * the matching columns share. Getters that need the SMR part of the estimate give a blank or
 * shortened text when it is absent.
 */
#include "ClassPrint2PUDBN.h"

#include "StrUtilsQV.h"
#include "UClassCategorySMR.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassSmetaDocument.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"
#include "UClassTypeAndConst.h"
#include "Util.h"

namespace {

// 34 underscores in place of a blank organisation name.
QString Print2PDBNOrg(const QString &name)
{
    return name.trimmed().isEmpty() ? QString(34, QLatin1Char('_')) : name;
}

QString Print2PDBNNoHash(const QString &text) { return CHRTRAN(text, QStringLiteral("#"), QString()); }

} // namespace

// The base is built with kind 0, then kind 3 and its option set are put in place here. Without an
// estimate or its options FPrintOpt stays as the base left it, which is why the getters below
// check it for null.
TClassPrint2PDBN::TClassPrint2PDBN(TCollSmetaDocument *project, TSmetaDocument *smeta)
    : TClassPrint2PU(project, smeta, 0)
{
    FTypePrint = 3;
    // The set of kind 3 as it stands, without the margin check.
    if (smeta && smeta->PrintOpt)
        FPrintOpt = smeta->PrintOpt->Item(3);
    if (project)
        FLang = project->LangPrn;
}

std::unique_ptr<TClassPrint2PDBN> CreateClassPrint2PDBN(TSmetaDocument *smeta)
{
    // A null estimate is accepted: the project is then null as well, and the getters fall back to
    // blank or zero values.
    return std::make_unique<TClassPrint2PDBN>(smeta ? smeta->Project : nullptr, smeta);
}

// No project counts as type 0, so the wording of that type is printed.
int TClassPrint2PDBN::ProjectType() const { return FProj ? FProj->get_TypeSmeta() : 0; }

bool TClassPrint2PDBN::GetIsPrintVidRabotSmeta()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    // The last check keeps the section from being printed when the list of kinds exists but none
    // is enabled.
    return smr && FPrintOpt && FPrintOpt->IsPrintVidRabotSmeta && smr->Proc && smr->Proc->HaveEnableItems();
}

// --- Title block.

QString TClassPrint2PDBN::GetVarSmetaShifr()
{
    QString shifr;
    // PrintTitle chooses which project number opens the code. The parts are joined by underscores,
    // and the estimate's number is cut to 26 characters; without a project the code begins with an
    // underscore.
    if (FProj)
        shifr = FPrintOpt && FPrintOpt->PrintTitle != 0 ? FProj->get_NumZak() : FProj->get_Num();
    return shifr + QLatin1Char('_') + GetTipDocuments(FLang, 3) + QLatin1Char('_') +
           (FSmDoc ? FSmDoc->Num.left(26) : QString());
}

QString TClassPrint2PDBN::GetNameSmeta()
{
    return Lang2("СМЕТА № %1", "КОШТОРИС № %1").arg(FSmDoc ? FSmDoc->Num : QString());
}

QString TClassPrint2PDBN::GetProjPrilog()
{
    return Lang2("Приложение %1", "Додаток %1").arg(FProj ? FProj->get_Prilog() : QString());
}

QString TClassPrint2PDBN::GetNameProjectWork() { return Lang2("на проектные работы", "на проектні роботи"); }

QString TClassPrint2PDBN::GetFactoryStr()
{
    // Type 0 has its own wording and any other type takes the second one, unlike the switches
    // below, where an unknown type gives a blank.
    if (ProjectType() == 0)
        return Lang2("Наименование предприятия, стройки, сооружения, стадии проектирования, этапа, вида проектных "
                     "или изыскательских работ: ",
                     "Найменування підприємства, будівництва, спорудження, стадії проектування, етапу, виду "
                     "проектних або вишукувальних робіт: ");
    return Lang2("Наименование объекта строительства, стадии проектирования, вида проектных или изыскательских "
                 "работ: ",
                 "Найменування об'єкта будівництва, стадії проектування, виду проектних або вишукувальних робіт: ");
}

QString TClassPrint2PDBN::GetProjectOrgStr()
{
    switch (ProjectType()) {
    case 0:
        return Lang2("Наименование проектной организации: ", "Найменування проектної організації: ");
    case 1:
        return Lang2("Наименование проектной (изыскательской) организации: ",
                     "Найменування проектної (вишукувальної) організації: ");
    default:
        return QString();
    }
}

QString TClassPrint2PDBN::GetZakazchikOrgStr()
{
    return Lang2("Наименование организации-заказчика: ", "Найменування організації-замовника: ");
}

QString TClassPrint2PDBN::GetNamePodryad() { return Print2PDBNOrg(FProj ? FProj->get_NamePodryad() : QString()); }
QString TClassPrint2PDBN::GetNameZakazchik() { return Print2PDBNOrg(FProj ? FProj->get_NameZakaz() : QString()); }

// --- Table headers.

QString TClassPrint2PDBN::GetHaracterStr()
{
    switch (ProjectType()) {
    case 0:
        return Lang2("Характеристика предприятия, здания сооружения или вида работ",
                     "Характеристика підприємства, будівлі, споруди або виду робіт")
            .trimmed();
    case 1:
        return Lang2("Характеристика объекта строительства или вида работ",
                     "Характеристика об'єкта будівництва або виду робіт")
            .trimmed();
    default:
        return QString();
    }
}

QString TClassPrint2PDBN::GetRascStr()
{
    switch (ProjectType()) {
    case 0:
        return Lang2("№№ частей, глав, таблиц, §§ и пунктов, указаний к разделу или главе  Сборника цен на "
                     "проектные и изыскательские работы для строительства ",
                     "№№ частин, глав, таблиць, §§ і пунктів, вказівок до розділу або глави  Збірника цін на "
                     "проектні й вишукувальні роботи для будівництва ");
    case 1:
        return Lang2("Наименование документа обоснования и №№ частей, глав, таблиц, пунктов",
                     "Назва документу обгрунтування та №№ частин, глав, таблиць, пунктів");
    default:
        return QString();
    }
}

QString TClassPrint2PDBN::GetRashetStr() { return Lang2("Расчет стоимости", "Розрахунок вартості"); }

QString TClassPrint2PDBN::GetCostStr()
{
    // RoundDig changes only the caption here. The decimals of the amounts come from FDigCount
    // through FixedMask or GetRoundString.
    if (FPrintOpt && FPrintOpt->RoundDig != 0)
        return Lang2("Стоимость, тыс.грн", "Вартість, тис.грн");
    return Lang2("Стоимость, грн", "Вартість, грн");
}

QString TClassPrint2PDBN::GetNppStr()
{
    switch (ProjectType()) {
    case 0:
        return QStringLiteral("№ п/п");
    case 1:
        return Lang2("№ п/п", "Чер гове чис ло");
    default:
        return QString();
    }
}

// --- Cost calculation.

QString TClassPrint2PDBN::GetRascName()
{
    // Builds one cell of many lines parted by carriage returns: the complexity category, then the
    // construction cost by one of two methods, then the design cost indicator and its calculation.
    TSmetaDocumentSMR *smr = SmetaSMR();
    if (!smr)
        return QString();
    const QChar cr = QLatin1Char('\r');
    const int type = ProjectType();
    QString text = Lang2("Категория сложности = ", "Категорія складності = ");
    if (smr->Category)
        text += smr->Category->get_Category() + QStringLiteral(" (") + smr->Category->PrintPrim(type, FLang) +
                QLatin1Char(')');
    else
        text += QStringLiteral(" ()");
    text += cr;
    // Method 1 derives the cost from a quantity and a unit price. With Square 250 and SquareCost
    // 8000 the lines show 250.00 units and 8000 for one unit, followed by the resulting sum and
    // its formula.
    if (smr->TypeCalcSMR == 1) {
        text += ListSmetaSMRProp(smr->EdIzmIndex, FLang) + QStringLiteral("= ") +
                FormatFloat(QStringLiteral("#0.00"), smr->Square) + cr;
        text += Lang2("Стоимость одного ", "Вартість одного ") + ListSmetaSMRProp_EdIzm(smr->EdIzmIndex, FLang) +
                QStringLiteral(",грн = ") + FormatFloat(QStringLiteral("#0"), smr->SquareCost);
        text += cr + SummaSMR() + cr + SMRFormula();
        // The К1 line appears only when this coefficient applies, and the standard it cites
        // depends on the project type. The К2 line follows in either case.
        if (GetbSMRKoef91()) {
            const QString k1 = type == 0 ? QStringLiteral("К1= %1 (ДБН 1.1-7-2000 п.3.2.2) ")
                                         : QStringLiteral("К1= %1 (ДСТУ Б Д.1.1-7:2013 п.5.2.1) ");
            text += cr + k1.arg(FormatFloat(QStringLiteral("#0.00"), smr->Koef91));
        }
        text += cr + K1_2Str();
    } else {
        text += SummaSMR();
        // With the cost given directly, equipment adds four lines, ending with the formula of the
        // combined cost. They are left out for a zero equipment sum and for project types other
        // than 1.
        if (type == 1 && smr->SummaOborud != 0)
            text += cr + SummaOborud() + cr + ProcentOborud() + cr + SummaSMRItog() + cr + RashetSMRItog();
    }
    return text + cr + GetCostPokazStr() + cr + GetPokazRashetStr();
}

QString TClassPrint2PDBN::GetCostPokazStr()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    return smr ? Lang2("Показатель стоим. проект. работ = ", "Показник варт. проект. робіт = ") + smr->get_MultK()
               : QString();
}

QString TClassPrint2PDBN::GetCostName()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    return smr ? FormatFloat(FixedMask(), smr->FSummaBezKoeff) : QString();
}

QString TClassPrint2PDBN::GetKoefStr()
{
    return Lang2("Всего по смете стоимость проектных работ с учетом коэффициентов ",
                 "Всього по кошторису вартість проектних робіт з урахуванням коефіцієнтів ");
}

QString TClassPrint2PDBN::GetKoefListName()
{
    if (!FSmDoc || !FSmDoc->Koeff)
        return QString();
    // The list's own vzColl goes back in as the kind of works to select by.
    const TCollKoefficent &k = *FSmDoc->Koeff;
    // Every level, short names.
    return k.GetListKoef(k.vzColl, FLang, true, true, false, true, 0, false, 30);
}

QString TClassPrint2PDBN::GetKoefRashetName()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    if (!smr)
        return QString();
    // GetListMult requires this argument, but only the text it returns is used. That text follows
    // the sum before coefficients, so the cell reads as a multiplication.
    QString labour;
    return FormatFloat(GetRoundString(FDigCount, true), smr->FSummaBezKoeff) +
           (smr->Koeff ? smr->Koeff->GetListMult(labour, QString()) : QString());
}

QString TClassPrint2PDBN::GetKoefCostName()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    // This is the result of the formula in GetKoefRashetName. Both use the same mask, so the two
    // figures have the same decimals.
    return smr ? FormatFloat(GetRoundString(FDigCount, true), smr->FSummaBezStad) : QString();
}

QString TClassPrint2PDBN::K1_2Str()
{
    // The 1.20 is part of the text and is not read from the estimate, so a different value has to
    // be written in both languages.
    return Lang2("К2 = 1.20(Общ. указ. по прим. сб. цен на проект. раб. для стр. п. 2.2)",
                 "К2 = 1.20(Заг. вказ. щодо застос. сб. цін на проект. роб. для буд. п. 2.2)");
}

QString TClassPrint2PDBN::RashetSMRItog()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    if (!smr)
        return QString();
    // The percentage applies to the equipment sum only: a construction cost of 1000 with equipment
    // of 200 at 50 percent reads "1000 + 200 * 50%".
    return Lang2("Расчет итоговой стоимости СМР:", "Розрахунок підсумкової вартість БМР:") + QLatin1Char('\r') +
           smr->get_SummaSMR() + QStringLiteral(" + ") + smr->GetSummaOborud() + QStringLiteral(" * ") +
           smr->GetProcentOborud() + QLatin1Char('%');
}

// --- Design stages.

QStringList TClassPrint2PDBN::StageTexts(const std::function<QString(const TSmetaStadii &)> &text) const
{
    // Names, percentages and sums of the stages are all collected here, from the active set and
    // with the same IsCalc filter. Entry n of each column therefore belongs to the same stage; a
    // filter added to one column alone would shift it against the others. Without an SMR part, a
    // stage list or an active set the result is empty.
    QStringList texts;
    TSmetaDocumentSMR *smr = SmetaSMR();
    const TCollSmetaStadii *set = smr && smr->Stadii ? smr->Stadii->Item(smr->Stadii->ActiveIndex) : nullptr;
    for (int i = 0; set && i < set->Count(); ++i)
        if (const TSmetaStadii *stage = set->Item(i); stage && stage->IsCalc)
            texts << text(*stage);
    return texts;
}

namespace {
QString Print2PDBNLines(const QStringList &texts)
{
    // Each text is preceded by a break, so "60 %" and "40 %" give an empty line and then two
    // filled ones. No texts give an empty string, without a stray break.
    QString out;
    for (const QString &t : texts)
        out += QLatin1Char('\r') + t;
    return out;
}
} // namespace

QString TClassPrint2PDBN::GetStadiiStr()
{
    return Lang2(" в том числе по стадиям проектирования: ", " у тому числі по стадіях проектування:  ");
}

QString TClassPrint2PDBN::GetStadiiName()
{
    // The language index is taken beforehand and copied into the callback, which then needs no
    // access to the model.
    const int lang = LangIndex();
    return Print2PDBNLines(StageTexts([lang](const TSmetaStadii &s) { return s.Name[lang]; }));
}

QString TClassPrint2PDBN::GetStadiiValue()
{
    return Print2PDBNLines(
        StageTexts([](const TSmetaStadii &s) { return FormatFloat(fmtKoef, s.Value) + QStringLiteral(" %"); }));
}

QString TClassPrint2PDBN::GetStadiiCalc()
{
    return Print2PDBNLines(StageTexts([](const TSmetaStadii &s) { return FormatFloat(fmtKoef, s.Calc); }));
}

QString TClassPrint2PDBN::GetStadiiTableName() { return Lang2("ДБН Д.1.1-7-2000 прил. 8", "ДБН Д.1.1-7-2000 дод. 8"); }

QString TClassPrint2PDBN::GetStadiiAllName()
{
    return Lang2(" Итого с учетом стадий проектирования", " Всього з урахуванням стадій проектування");
}

QString TClassPrint2PDBN::GetStadiiAllValue()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    const TCollSmetaStadii *set = smr && smr->Stadii ? smr->Stadii->Item(smr->Stadii->ActiveIndex) : nullptr;
    // The percentage sum comes from the stage set itself and is not added up from the printed
    // texts.
    return set ? FormatFloat(fmtKoef, set->GetProcentSum()) + QStringLiteral(" %") : QString();
}

QString TClassPrint2PDBN::GetStadiiAllSum()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    const TCollSmetaStadii *set = smr && smr->Stadii ? smr->Stadii->Item(smr->Stadii->ActiveIndex) : nullptr;
    // Zero printing blanks the total sum, while the percentage in GetStadiiAllValue stays.
    if (!set || GetPrintSmetZero())
        return QString();
    return FormatFloat(FixedMask(), set->Summa());
}

// --- Kinds of design works.

QString TClassPrint2PDBN::KindTexts(const std::function<QString(TProcentRasc &)> &text) const
{
    // Walks the enabled kinds in list order, the same filter as in GetVidRabotName1. The texts are
    // joined without a separator, so each callback has to bring its own leading break.
    TSmetaDocumentSMR *smr = SmetaSMR();
    QString out;
    if (smr && smr->Proc)
        for (int i = 0; i < smr->Proc->GetCount(); ++i)
            if (TProcentRasc *kind = smr->Proc->GetItem(i); kind && kind->FIsEnable)
                out += text(*kind);
    return out;
}

QString TClassPrint2PDBN::GetVidRabotStr() { return Lang2("По видам проектных работ:", "По видам проектних робіт:"); }

QString TClassPrint2PDBN::GetVidRabotValue()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    if (!smr)
        return QString();
    // Both the plain and the resulting percentage of a kind depend on this stage, so it is read
    // once for all of them.
    const int stage = smr->FStadSmeta;
    return KindTexts([this, smr, stage](TProcentRasc &kind) {
        // A kind may have no coefficient list under its ID, and then only its percentage is
        // printed.
        const TKoefProc *list = smr->KoefProc ? smr->KoefProc->ItemOfProc(kind.ID) : nullptr;
        QString text;
        if (list)
            text += QLatin1Char('\r') + list->GetKoefList(FLang);
        text += QLatin1Char('\r') + FormatFloat(QStringLiteral("#0.##"), kind.Get_Value(stage)) + QLatin1Char('%');
        // The result is shown only when there is something to multiply by. A kind of 20 percent
        // whose coefficients raise it to 24 prints 20%, the multipliers and " = 24%"; with an
        // empty list it stops after 20%.
        if (list && list->Koef.GetCount() > 0) {
            QString labour;
            text += list->Koef.GetListMult(labour, QString()) + QStringLiteral(" = ") +
                    FormatFloat(QStringLiteral("#0.##"), kind.get_ResultP(stage)) + QLatin1Char('%');
        }
        return text;
    });
}

QString TClassPrint2PDBN::GetVidRabotSum()
{
    // The callback can hold the mask by reference because KindTexts runs it before returning and
    // does not keep it.
    const QString mask = FixedMask();
    return KindTexts([&mask](TProcentRasc &kind) { return QLatin1Char('\r') + FormatFloat(mask, kind.FSummaStatic); });
}

QString TClassPrint2PDBN::GetVidRabotAllName()
{
    return Lang2("Итого по смете с учетом коэффициента к видам проектных работ: ",
                 "Всього по кошторису з урахуванням коефіцієнта до видів проектних робіт: ");
}

QString TClassPrint2PDBN::GetVidRabotAllRashet()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    if (!smr)
        return QString();
    // The percentage total is shown as a factor: FSummaWOProc of 50000 and 80 percent read as
    // 50000 times 0.8. Without a list of kinds the factor is 0.
    const double percent = smr->Proc ? smr->Proc->get_SumProcent() : 0;
    return FormatFloat(FixedMask(), smr->FSummaWOProc) + QStringLiteral(" * ") + FormatFloat(fmtKoef, percent / 100);
}

// This sum is taken from the estimate itself, so it is printed even where there is no SMR part.
QString TClassPrint2PDBN::GetVidRabotAllSum() { return FSmDoc ? FormatFloat(FixedMask(), FSmDoc->FSumZP) : QString(); }

// --- Additional costs of the project.

int TClassPrint2PDBN::GetDopZatratCount()
{
    // The lines belong to the project and not to the estimate. The list holds plain pointers that
    // the project keeps, so it is rebuilt at each count and must not be used after the project's
    // lines have changed.
    FDopZatratList.clear();
    if (FProj && FProj->DopZat)
        for (int i = 0; i < FProj->DopZat->GetCount(); ++i)
            if (TDopZatrati *line = FProj->DopZat->GetItem(i))
                FDopZatratList.push_back(line);
    return int(FDopZatratList.size());
}

QString TClassPrint2PDBN::GetDopZatratName()
{
    const TDopZatrati *line = CurDopZatrat();
    // A line that is not calculated keeps its row but shows no name, formula or value.
    return line && line->IsCalc ? line->Name[LangIndex()] : QString();
}

QString TClassPrint2PDBN::GetDopZatratRashet()
{
    const TDopZatrati *line = CurDopZatrat();
    // The formula needs IsPrint on top of IsCalc, so a line can show its value without showing how
    // it was reached.
    if (!line || GetPrintSmetZero() || !line->IsCalc || !line->IsPrint)
        return QString();
    return Print2PDBNNoHash(line->FormulaDig);
}

QString TClassPrint2PDBN::GetDopZatratValue()
{
    const TDopZatrati *line = CurDopZatrat();
    if (!line || GetPrintSmetZero() || !line->IsCalc)
        return QString();
    // The mask is chosen for each line, unlike GetRaschValue, where one mask serves all of them.
    return FormatFloat(GetfmtPrnDZ(*line, true), line->Value);
}

QString TClassPrint2PDBN::GetSummAllName()
{
    QString caption;
    switch (ProjectType()) {
    case 0:
        caption = Lang2("Всего по смете: ", "Всього по кошторису: ");
        break;
    case 1:
        caption = Lang2("Всего по смете: ", "Всього за кошторисом: ");
        break;
    default:
        // An unknown project type still prints the sum, with a space in place of the caption.
        caption = QStringLiteral(" ");
        break;
    }
    // The total is that of the whole project. Without a project it is 0, and this 0 is still
    // written out in figures and in words.
    const double sum = FProj ? FProj->FSummaAll : 0;
    // The same number feeds the figures and the words, so the two cannot name different sums. The
    // words are put in lower case because they stand in brackets inside the line.
    return caption + FormatFloat(fmtMillonCent, sum) + QStringLiteral(" (") +
           MoneyAsString(true, FLang, sum).toLower() + QLatin1Char(')');
}
