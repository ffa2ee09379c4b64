/*
 * Derives what the project structure shows for a document, such as its state, image, name and
 * choice lists, and prepares estimates for the commands that create or change them. CreateSmeta
 * takes a blank estimate from the project and fills it from the project and the current user's
 * settings. For form 2-П, CheckSmetaKind2PResult only reports what does not fit the chosen kind;
 * the variable names it collects are in the form ReformSurveyCosts takes to replace those costs.
 * The functions share no changing state, only the constant choice lists.
 */
#include "UProjectStructure.h"

#include "Translation.h"
#include "UClassAct.h"
#include "UClassCollRascenkaParent.h"
#include "UClassDopzatrati.h"
#include "UClassPrint.h"
#include "UClassCompany.h"
#include "UClassSmeta.h"
#include "UClassSmetaAuto.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaExpertiza.h"
#include "UClassSmetaStadii.h"
#include "UClassUserParams.h"
#include "UDopzatIzisk.h"
#include "Util3.h"

namespace {

// Returns a reference into static storage, so the result stays valid after the call. Number 12
// with language 1, for example, gives the seven tax names in Ukrainian.
const QStringList &PickList(int num, int lang)
{
    static const QStringList none;
    // The first index is the language (0 Russian, 1 Ukrainian), the second the property number.
    // The empty braces hold the places of properties without a list; dropping one would shift all
    // the later numbers. Both languages give a property the same number of options, so a position
    // valid in one is valid in the other.
    static const QStringList lists[2][33] = {
        {
            {}, {}, {}, {}, {}, {}, {}, {}, {},
            {QStringLiteral("Не определен"), QStringLiteral("Проектные работы"),
             QStringLiteral("Проектно-планировочные работы"), QStringLiteral("Изыскательские работы (полевые)"),
             QStringLiteral("Изыскательские работы  (камеральные)"),
             QStringLiteral("Инженерно-геодезические работы (полевые)"),
             QStringLiteral("Инженерно-геодезические работы (камеральные)"),
             QStringLiteral("Обследование - визуальный метод"), QStringLiteral("Обследование - инструментальний метод")},
            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
            {QStringLiteral("Русский"), QStringLiteral("Украинский")},
            {QStringLiteral("Не определена"), QStringLiteral("НДС 20%"), QStringLiteral("Единый налог 3%"),
             QStringLiteral("Единый налог 5%"), QStringLiteral("Единый налог 2%"),
             QStringLiteral("Единый налог 3% с ВС"), QStringLiteral("Единый налог 5% с ВС")},
            {}, {}, {},
            {QStringLiteral("От заработной платы"), QStringLiteral("От основного показателя сметной стоимости"),
             QStringLiteral("От заработной платы с учетом количества исполнителей"),
             QStringLiteral("От основного показателя сметной стоимости с учетом количества исполнителей")},
            {QStringLiteral("От стоимости СМР"), QStringLiteral("От усредненной стоимости сооружений жилья")},
            {}, {},
            {QStringLiteral("Установлен"), QStringLiteral("Не установлен")},
            {QStringLiteral("Проектные"), QStringLiteral("Геологические"), QStringLiteral("Геодезические")},
            {},
            {QStringLiteral("Да"), QStringLiteral("Нет")},
            {},
            {QStringLiteral("ДБН Д 1.1-7-2000"), QStringLiteral("ДСТУ Б Д.1.1-7:2013"),
             QStringLiteral("ДСТУ Б Д.1.1-7:2013 Изменение №1"), QStringLiteral("ДСТУ Б Д.1.1-7:2013 Изменение №2"),
             QStringLiteral("ДСТУ Б Д.1.1-7:2013 Изменение №3"),
             QStringLiteral("КНУ Руководство по определению стоимости ПИР (приказ №281)")},
            {}, {},
            {QStringLiteral("по фактическим данным"), QStringLiteral("по усредненому показателю")},
            {},
            {QStringLiteral("Да"), QStringLiteral("Нет")},
            {},
            {QStringLiteral("Да"), QStringLiteral("Нет")},
        },
        {
            {}, {}, {}, {}, {}, {}, {}, {}, {},
            {QStringLiteral("Не визначений"), QStringLiteral("Проєктні роботи"),
             QStringLiteral("Проєктно-планувальні роботи"), QStringLiteral("Вишукувальні роботи (польові)"),
             QStringLiteral("Вишукувальні роботи (камеральні)"),
             QStringLiteral("Інженерно-геодезичні роботи (польові)"),
             QStringLiteral("Інженерно-геодезичні роботи (камеральні)"), QStringLiteral("Обстеження - візуальний метод"),
             QStringLiteral("Обстеження - інструментальний метод")},
            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
            {QStringLiteral("Російська"), QStringLiteral("Українська")},
            {QStringLiteral("Не визначена"), QStringLiteral("ПДВ 20%"), QStringLiteral("Єдиний податок 3%"),
             QStringLiteral("Єдиний податок 5%"), QStringLiteral("Єдиний податок 2%"),
             QStringLiteral("Єдиний податок 3% з ВЗ"), QStringLiteral("Єдиний податок 5% з ВЗ")},
            {}, {}, {},
            {QStringLiteral("За фактичними даними"), QStringLiteral("За усередненим показником кошторисної вартості"),
             QStringLiteral("За фактичними даними з урахуванням кількості виконавців"),
             QStringLiteral("За усередненим показником кошторисної вартості з урахуванням кількості виконавців")},
            {QStringLiteral("Від вартості БМР"), QStringLiteral("Від усередненої вартості спорудження житла")},
            {}, {},
            {QStringLiteral("Встановлено"), QStringLiteral("не встановлено")},
            {QStringLiteral("Проєктні"), QStringLiteral("Геологічні"), QStringLiteral("Геодезичні")},
            {},
            {QStringLiteral("Так"), QStringLiteral("Ні")},
            {},
            {QStringLiteral("ДБН Д 1.1-7-2000"), QStringLiteral("ДСТУ Б Д.1.1-7:2013"),
             QStringLiteral("ДСТУ Б Д.1.1-7:2013 Зміна №1"), QStringLiteral("ДСТУ Б Д.1.1-7:2013 Зміна №2"),
             QStringLiteral("ДСТУ Б Д.1.1-7:2013 Зміна №3"),
             QStringLiteral("КНУ Настанова з визначення вартості ПВР (наказ №281)")},
            {}, {},
            {QStringLiteral("за фактичними даними"), QStringLiteral("за усередненими показниками")},
            {},
            {QStringLiteral("Так"), QStringLiteral("Ні")},
            {},
            {QStringLiteral("Так"), QStringLiteral("Ні")},
        },
    };
    // The bound follows the second dimension of the table, 33 entries numbered 0 to 32, and must
    // move with it.
    if (num < 0 || num > 32)
        return none;
    // Any language other than 1 falls back to the Russian row.
    return lists[lang == 1 ? 1 : 0][num];
}

} // namespace

int DocStateIndex(TSmetaDocument &smeta)
{
    // Exclusion from the calculation hides the stored state, which is returned only for an
    // estimate that counts.
    if (!smeta.GetIsCalculate())
        return StateImageExcluded;
    return smeta.get_StateDoc();
}

int DocImageIndex(ISmeta &doc)
{
    TActTotal *act = doc.get_ActTotal();
    // A missing act total and one without executions are treated alike: -1, which is no image
    // index.
    return act && act->ExecutionExist() ? ImageActExecution : -1;
}

QString DocNameSuffix(TSmetaDocument &smeta)
{
    // An unknown variant of form 2-П, construction cost or expertise gets no suffix, while an
    // unknown variant of the consequence-class calculation gets the general text. Kinds not named
    // here, the road audit among them, have no suffix either.
    switch (smeta.get_TypeSmeta()) {
    case tdBase:
        switch (smeta.GetSmetaKind()) {
        case 0: return Tr(QStringLiteral("(Форма 2-П проектные) "));
        case 1: return Tr(QStringLiteral("(Форма 2-П прочие изыскания)"));
        case 2: return Tr(QStringLiteral("(Форма 2-П геодезия)"));
        default: return QString();
        }
    case tdManual: return Tr(QStringLiteral("(Форма 3-П)"));
    case tdSMR:
        switch (smeta.GetTypeRascheta()) {
        case 0: return Tr(QStringLiteral("(СМР)"));
        case 1: return Tr(QStringLiteral("(СМР по письму №7/15-6135)"));
        default: return QString();
        }
    case tdObserve: return Tr(QStringLiteral("(Обследование)"));
    case tdASUTP: return Tr(QStringLiteral("(АСУТП)"));
    case tdExpertiza:
        switch (smeta.GetTypeRascheta()) {
        case 0: return Tr(QStringLiteral("(Экспертиза)"));
        case 1: return Tr(QStringLiteral("(Экспертиза по письму №7/15-6135)"));
        default: return QString();
        }
    case tdCategory:
        switch (smeta.GetTypeRascheta()) {
        case 1: return Tr(QStringLiteral("(Расчет КП и КС, ДСТУ-Н Б В.1.2-16:2013 и ЗУ от 17.01.2017 №1817-VIII)"));
        case 2: return Tr(QStringLiteral("(Расчет КП ДСТУ 8855:2019)"));
        default: return Tr(QStringLiteral("(Расчет КП и КС, ДСТУ-Н Б В.1.2-16:2013)"));
        }
    default: return QString();
    }
}

QString DocTreeName(TSmetaDocument &smeta)
{
    const QString suffix = DocNameSuffix(smeta);
    // The separating blank is added only with a suffix, so a kind without one shows its bare name
    // with nothing trailing.
    return suffix.isEmpty() ? smeta.get_Name() : smeta.get_Name() + QLatin1Char(' ') + suffix;
}

QString ProjectTreeName(TCollSmetaDocument &project)
{
    return project.get_Name() + QStringLiteral(" (") + project.get_TypeSmetaName() + QLatin1Char(')');
}

int IsSmetaDrawKoeffDC(TSmetaDocument &smeta)
{
    switch (smeta.get_TypeSmeta()) {
    case tdBase:
    case tdSMR:
    case tdASUTP:
    case tdExpertiza: return 1;
    // Types 1 and 3 are the ones for which UpdateRascSmetaManual uses the list's main indicator as
    // the wage.
    case tdManual: return smeta.GetTypeCalc3P() == 1 || smeta.GetTypeCalc3P() == 3 ? 1 : 0;
    case tdObserve: return smeta.GetIsPokazStoimost() ? 1 : 0;
    default: return 0;
    }
}

QStringList SmetaPropPickList(int num, int lang) { return PickList(num, lang); }

// Gives the position in the user's array of "not subject to VAT" settings that applies to an
// estimate kind, or -1 when the kind has none.
int NotNdsEntryOf(int type, int surveyType)
{
    switch (type) {
    // Form 2-П has one entry per survey type: 2 gives entry 2, while an out-of-range 7 or -1 falls
    // back to entry 0.
    case tdBase: return surveyType >= 0 && surveyType <= 2 ? surveyType : 0;
    case tdManual: return 3;
    case tdSMR:
    case tdExpertiza:
    case tdAuto: return 5;
    case tdObserve: return 6;
    case tdASUTP: return 7;
    default: return -1;
    }
}

// The caller owns the returned estimate; nothing in this function inserts it into the project.
std::unique_ptr<TSmetaDocument> CreateSmeta(int type, TCollSmetaDocument &project)
{
    std::unique_ptr<TSmetaDocument> smeta = project.CreateSmeta(type);
    // A type the project makes no estimate for is passed on as null, so callers have to test the
    // result.
    if (!smeta)
        return nullptr;
    // A current user with loaded settings is required before an estimate can be created.
    IProjSettings &user = *CurUser().ps;
    const int entry = NotNdsEntryOf(type, 0);
    // Form 2-П is left out because its entry depends on the survey type, which is not known here.
    // For the other kinds the 0 passed above has no influence on the entry.
    if (entry >= 0 && type != tdBase && type != tdCategory)
        smeta->set_IsNotNDSObject(user.get_IsNotNDSObjectArr(entry));
    switch (type) {
    // The setter takes the kind of costs as text, hence the number written out as a string.
    case tdManual: smeta->set_Vidzatrat(QString::number(vzProj)); break;
    case tdSMR:
        smeta->set_NameStrojka(project.get_NameStrojka());
        smeta->set_Vidzatrat(QString::number(vzProj));
        break;
    case tdASUTP: smeta->set_NameStrojka(project.get_NameStrojka()); break;
    case tdExpertiza:
    case tdAuto:
        smeta->set_NameStrojka(project.get_NameStrojka());
        if (type == tdExpertiza)
            smeta->set_Vidzatrat(QString::number(vzProj));
        // The expert organisation is the contractor, by name and by its
        // identifier in the organisations list. The road audit keeps the
        // name without a setter of its own.
        smeta->set_NamePodryad(project.get_NameExpert());
        smeta->NamePodryad = project.get_NameExpert();
        // The identifier is set through the concrete class, so each of the two kinds needs its own
        // cast.
        if (auto *expertiza = dynamic_cast<TSmetaDocumentExpertiza *>(smeta.get()))
            expertiza->SetIdPodryad(project.ExpertComp->ID);
        else if (auto *audit = dynamic_cast<TSmetaDocumentAuto *>(smeta.get()))
            audit->SetIdPodryad(project.ExpertComp->ID);
        break;
    default: break;
    }
    smeta->CodeSelf = GetNewId();
    smeta->set_Name(project.get_NameStrojka());
    smeta->StateDoc = 2;
    // The new estimate is attached to the project itself by its Guid, not to another document.
    smeta->Parent = project.Guid;
    smeta->SetStadSmeta(project.StadSmeta);
    // The print language comes from the project, while the print options on the next line come
    // from the user's settings.
    smeta->set_LangPrn(project.LangPrn);
    smeta->set_PrnOpt(user.get_PrnOpt());
    return smeta;
}

// Changes nothing in the estimate. Error and the cost lists are independent: foreign price lines
// do not stop the search for foreign costs, so a caller may receive both.
TCheckKind2P CheckSmetaKind2PResult(TSmetaDocument &smeta)
{
    TCheckKind2P result;
    auto *base = dynamic_cast<TSmetaDocumentBase *>(&smeta);
    // An estimate that is not form 2-П has nothing to check and returns an empty result, the same
    // as one that passes.
    if (!base)
        return result;
    TVidZatratSet allowed;
    TVidIzisk survey = viNone;
    switch (base->FSmetaKind) {
    case skProj: allowed = vzProektGroup; break;
    case skGeol:
        allowed = vzIziskOnlyGroup;
        survey = viEngGeol;
        break;
    case skGeodez:
        allowed = vzGeodezGroupDSTU;
        survey = viEngGeodez;
        break;
    // Without a known kind there is no set to compare with, so this is the one error that ends the
    // check at once.
    default: result.Error = Tr(QStringLiteral("Ошибка при определении типа расценок!")); return result;
    }
    if (!base->Rasc->IsVidZatrat(allowed))
        result.Error = Tr(QStringLiteral("Смета содержит расценки другого типа!"));
    // Only the two survey kinds go on. For a design estimate the additional costs are not
    // examined.
    if (survey == viNone)
        return result;
    TCollDopZatrati &costs = base->GetDopZat();
    for (int i = 0; i < costs.Count(); ++i) {
        const TDopZatrati *cost = costs.Item(i);
        const TVidIzisk type = DopzatIziskType(cost->NameVar());
        // A cost tied to no survey fits either kind. In a geological estimate a viEngGeodez cost
        // is reported, while a viEngGeol or viNone one is not.
        if (type != viNone && type != survey) {
            // Names and variables are appended in pairs, so the same index in both lists means the
            // same cost. The name is in the estimate's print language and the variable identifies
            // the line.
            result.CostNames << cost->GetNameByLang(smeta.LangPrn);
            result.CostVars << cost->NameVar();
        }
    }
    return result;
}

void ReformSurveyCosts(TSmetaDocument &smeta, const QStringList &vars)
{
    TCollDopZatrati &costs = smeta.GetDopZat();
    // Walks the list of names rather than the costs, so deleting lines does not disturb the loop.
    for (const QString &var : vars) {
        costs.DeleteByVarName(var);
        // Looks up the counterpart of the deleted cost for the other survey. When there is none,
        // the cost is simply removed and nothing takes its place.
        const QString other = DopzatGetInvByIzks(var);
        if (other.isEmpty())
            continue;
        auto line = std::make_unique<TDopZatrati>();
        line->Level = 10;
        // The line is only lent here to be filled in for the new variable; ownership passes to the
        // list with the move below.
        InitUNIVERS(other, line.get());
        costs.Add(std::move(line));
    }
    // Sorted once after all replacements, because new lines are added in the order of vars and not
    // at their proper place.
    costs.SortByLevel2();
}

// Tells whether the stage shares of the active set need marking. A sum of 90 or 110 is marked and
// exactly 100 is not; with no active set there is nothing to mark.
bool StadiiSharesMarked(const TNaborCollSmetaStadii &sets)
{
    const TCollSmetaStadii *active = sets.Item(sets.ActiveIndex);
    return active && active->GetProcentSum() != 100;
}
