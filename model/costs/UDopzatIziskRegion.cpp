// The regional wage coefficients of survey works (table 3: the total of
// the survey works priced by given chapters raised by 1.32, 1.08 or 1.17;
// the accrual is the difference) and the metrology accrual (5 % of the
// survey cost).

#include "UDopzatIzisk.h"
#include "UDopzatIziskCommon.h"

#include "Calculator.h"

using namespace IziskDetail;

namespace {

// One regional line: its group of ArrIziskRegionVars / ArrIziskRegionPos,
// variable, coefficient and texts (Russian, Ukrainian).
struct TRegionLine {
    // Indexes both arrays, for the sum in initRegion and for the position numbers in calcRegion.
    // Group 0 also allows the search for the old result name in calcRegion.
    int Group;
    // Names both the line and its result parameter in v2. The three values are also spelled out in
    // kSupplFormula, so a rename has to be made there as well.
    QString VarName;
    // Kept as text because it becomes the formula of П3; it is not used as a number here.
    QString Koef;
    QString NameForPrint[2];
    QString Name[2];
    QString SumName[2];    // "П2"
    QString ResultName[2]; // the line's variable
};

// The text ends inside an open bracket, which the Name of each row in kRegionLines closes after
// its coefficient and chapters. It must stay defined above kRegionLines, whose initialisers
// concatenate it: objects of one source file are initialised in order of definition.
const QString kNamePrefix[2] = {
    QStringLiteral("Дополнительные затраты по установлению новых условий оплаты труда, повышению уровня "
                   "командировочных, полевого довольствия и других необходимых расходов, вытекающих из действующего "
                   "законодательства и требований нормативных документов и государственных стандартов (с учетом "
                   "коэффициента "),
    QStringLiteral("Додаткові витрати по встановленню нових умов оплати праці, підвищення рівня відрядних, "
                   "польового забезпечення та інших необхідних витрат, що випливають із чинного законодавства і "
                   "вимог нормативних документів і державних стандартів (з урахуванням коефіцієнта "),
};

// The order matters: the Init and Calc functions below pick their row by a fixed index. The
// coefficient is repeated by hand in the texts, so a change of Koef needs the same change in the
// names of that row.
const TRegionLine kRegionLines[3] = {
    {0,
     QStringLiteral("SUPPL_TABLE3_1"),
     QStringLiteral("1.32"),
     {QStringLiteral("Надбавка к сметной стоимости изысканий с учетом коэффициента 1.32  по таблице 3, п.1"),
      QStringLiteral("Надбавка до кошторисної вартості вишукувань з урахуванням коефіцієнту 1.32 за таблицею 3, п.1")},
     {kNamePrefix[0] + QStringLiteral("1.32 к итогу сметной стоимости изысканий, определенной по ценам гл. 1-11 и "
                                      "прил. 3-все табл., гл.26-табл.403, гл. 27-табл. 409-420),  табл.3 п.1, грн. "),
      kNamePrefix[1] + QStringLiteral("1.32 до підсумку кошторисної вартості вишукувань, визначеної за цінами гл. "
                                      "1-11 и дод. 3-все табл., гл.26-табл.403, гл. 27-табл. 409-420),  табл.3 п.1, "
                                      "грн. ")},
     {QStringLiteral("Итоговая стоимость изысканий по гл.1-11 и прил.3-все табл., гл.26-табл.403, "
                     "гл.27-табл.409-420, грн."),
      QStringLiteral("Підсумкова вартість вишукувань за гл.1-11 та дод.3-всі табл., гл.26-табл.403, "
                     "гл.27-табл.409-420, грн.")},
     {QStringLiteral("Надбавка к сметной стоимости изысканий по гл.1-11 и прил.3-все табл., гл.26-табл.403, "
                     "гл.27-табл.409-420 с учетом коэффициента 1.32  по таблице 3, п.1, грн."),
      QStringLiteral("Надбавка до кошторисної вартості вишукувань за гл.1-11 та дод.3-всі табл., гл.26-табл.403, "
                     "гл.27-табл.409-420 з урахуванням коефіцієнту 1.32 за таблицею 3, п.1, грн.")}},
    {1,
     QStringLiteral("SUPPL_TABLE3_2"),
     QStringLiteral("1.08"),
     {QStringLiteral("Надбавка к сметной стоимости изысканий с учетом коэффициента 1.08  по таблице 3, п.1"),
      QStringLiteral("Надбавка до кошторисної вартості вишукувань з урахуванням коефіцієнту 1.08 за таблицею 3, п.1")},
     {kNamePrefix[0] + QStringLiteral("1.08 к итогу сметной стоимости изысканий, определенной по ценам гл. 12-18-все "
                                      "табл., гл. 26-табл. 404 и 405, гл. 27-табл. 406 и 408),  табл.3 п.1, грн. "),
      kNamePrefix[1] + QStringLiteral("1.08 до підсумку кошторисної вартості вишукувань, визначеної за цінами гл. "
                                      "12-18-все табл., гл. 26-табл. 404 и 405, гл. 27-табл. 406 и 408),  табл.3 "
                                      "п.1, грн. ")},
     {QStringLiteral("Итоговая стоимость изысканий по гл.12-18-все табл., гл.26-табл.404 и 405, гл.27-табл.406 и "
                     "408, грн."),
      QStringLiteral("Підсумкова вартість вишукувань за гл.12-18-всі табл., гл.26-табл.404 і 405, гл.27-табл.406 і "
                     "408, грн.")},
     {QStringLiteral("Надбавка к сметной стоимости изысканий по гл.12-18-все табл., гл.26-табл.404 и 405, "
                     "гл.27-табл.406 и 408 с учетом коэффициента 1.08  по таблице 3, п.1, грн."),
      QStringLiteral("Надбавка до кошторисної вартості вишукувань за гл.12-18-всі табл., гл.26-табл.404 і 405, "
                     "гл.27-табл.406 і 408 з урахуванням коефіцієнту 1.08 за таблицею 3, п.1, грн.")}},
    {2,
     QStringLiteral("SUPPL_TABLE3_3"),
     QStringLiteral("1.17"),
     {QStringLiteral("Надбавка к сметной стоимости изысканий с учетом коэффициента 1.17 по таблице 3, п.1 "),
      QStringLiteral("Надбавка до кошторисної вартості вишукувань з урахуванням коефіцієнту 1.17 за таблицею 3, п.1")},
     {kNamePrefix[0] + QStringLiteral("1.17 к итогу сметной стоимости изысканий, определенной по ценам "
                                      "гл.19-25-все таблицы),  табл.3 п.1, грн. "),
      kNamePrefix[1] + QStringLiteral("1.17 до підсумку кошторисної вартості вишукувань, визначеної за цінами "
                                      "гл.19-25-все таблицы),  табл.3 п.1, грн. ")},
     {QStringLiteral("Итоговая стоимость изысканий по гл.19-25-все таблицы, грн."),
      QStringLiteral("Підсумкова вартість вишукувань за гл.19-25-всі таблиці, грн.")},
     {QStringLiteral("Надбавка к сметной стоимости изысканий по гл.19-25-все таблицы с учетом коэффициента 1.17  "
                     "по таблице 3, п.1,  грн."),
      QStringLiteral("Надбавка до кошторисної вартості вишукувань за гл.19-25-всі таблиці з урахуванням коефіцієнту "
                     "1.17 за таблицею 3, п.1, грн.")}},
};

// The name of the result of stored 1.32 lines built before the variable
// was renamed.
const QString kOldResult132 = QStringLiteral("РАЙОН_НАДБАВ1");
// Shared by initRegion and the repair in calcRegion, so that a coefficient inserted into a stored
// line gets the same flags as one in a new line.
const unsigned kRegionDogKoef = pfNoShowFormula | pfNoEdit | pfNoCalcOdin;

// Builds one regional line from its row. The result is the increase alone, not the raised sum: for
// П2 = 100 000 and П3 = 1.32 it is 100 000 * 0.32 = 32 000.
void initRegion(TDopZatrati &line, const TRegionLine &r)
{
    line.Clear();
    // The Level handed on is the line's own, as it stands after Clear(), whereas the metrology
    // lines set 135 themselves.
    InitRegistryHead(line, {r.VarName,
                            false,
                            line.Level,
                            QString(),
                            {r.NameForPrint[0], r.NameForPrint[1]},
                            {r.Name[0], r.Name[1]},
                            {QStringLiteral("таблица 3"), QStringLiteral("таблиця 3")}});
    AddPrm(line.v1, QStringLiteral("П2"), r.SumName[0], r.SumName[1], ArrIziskRegionVars[r.Group], pfNoEdit);
    AddPrm(line.v1, QStringLiteral("П3"),
           QStringLiteral("Коэффициент к итогу сметной стоимости изысканий (СЦИР, общие указания, таблица 3, п.1)"),
           QStringLiteral("Коефіцієнт до підсумку кошторисної вартості вишукувань (СЦВР, загальні вказівки, таблиця 3, "
                          "п.1)"),
           r.Koef);
    // Added ahead of the result that may use it. The repair in calcRegion keeps this order by
    // inserting at the result's index.
    AddDogKoefPrm(line.v2, kRegionDogKoef);
    // This is the form without the contract coefficient; calcRegion sets the formula anew on each
    // run, so an edit here has to be repeated there.
    AddPrm(line.v2, r.VarName, r.ResultName[0], r.ResultName[1], QStringLiteral("П2 * (П3 -1)"), pfNoEdit);
    // Adds this line's increase to the total. The parameter is hidden and not printed, and
    // calcRegion rewrites the total's formula.
    AddPrm(line.v2, kVsego,
           QStringLiteral("Итого сметная стоимость изысканий с учетом коэффициентов по таблице 3, п.1 "),
           QStringLiteral("Всього кошторисна вартість вишукувань з урахуванням коефіцієнтів за таблицею 3, п.1"),
           kVsego + QStringLiteral(" + ") + r.VarName, pfNoPrint | pfNoEdit | pfNoShow);
}

// Prepares a line for evaluation: first it brings a stored line up to the present set of
// parameters, then sets the formulas and the printed list of positions. It computes no amount
// itself.
double calcRegion(TDopZatrati &line, Parametr &prm, const TRegionLine &r)
{
    // A line stored without the contract coefficient gets it just before its result. If the result
    // is found under neither name, there is no place to insert at and the line is left without it.
    if (line.GetV2ItemIndex(kDogKoefPrm) < 0) {
        int at = line.GetV2ItemIndex(r.VarName);
        // Only the 1.32 line had an earlier result name, hence the limit to group 0.
        if (at < 0 && r.Group == 0)
            at = line.GetV2ItemIndex(kOldResult132);
        if (at >= 0)
            InsertDogKoefPrm(line.v2, at, kRegionDogKoef);
    }
    // Set on every run, so a stored line does not keep an outdated formula for the total. The
    // total may be absent, hence the test for null.
    if (TItemParam *total = line.v2.GetItemPrm(line.GetV2ItemIndex(dzTotalVar)))
        total->SetFormula(dzTotalVar + QStringLiteral(" + ") + r.VarName);
    // With a contract coefficient of 1 the factor П14 is left out of the formula, which changes
    // nothing in the amount. Otherwise the increase is multiplied by it: 100 000 * 0.32 * 0.9 = 28
    // 800. ShowDogKoef below gets the same flag, so the formula and the coefficient's row stay in
    // step.
    const bool one = DogKoefIsOne(prm);
    SetPrmFormula(line, r.VarName, one ? QStringLiteral("П2 * (П3 -1)") : QStringLiteral("П2 * (П3 -1 ) * П14"));
    ShowDogKoef(line, one);
    const QString positions = prm.getStr(ArrIziskRegionPos[r.Group]);
    // An empty list of positions sets an empty text instead of skipping the call, so numbers from
    // an earlier run do not stay in the printed description.
    line.SetDescrPrintable(0, positions.isEmpty() ? QString() : QStringLiteral(" Номера расценок: ") + positions);
    line.SetDescrPrintable(1, positions.isEmpty() ? QString() : QStringLiteral(" Номери розцінок: ") + positions);
    // Always 0: the amount comes from the formula of the result parameter, and callers must not
    // take this value for the accrual.
    return 0;
}

// Used for the line, for its result parameter and in CalcMetrolog1, which finds the result by this
// name to set its formula.
const QString kMetrolog1 = QStringLiteral("METROLOG1");
// This name, its texts and those of П15 are shared by InitIziskMetrolog1 and the repair in
// CalcMetrolog1, so new and repaired lines look alike. The formula of the result spells the names
// ВН_ТР and П15 out, so they cannot be changed here alone.
const QString kRegionInTrPrm = QStringLiteral("ВН_ТР");
const QString kRegionInTrName[2] = {QStringLiteral("Расходы по внутреннему транспорту, грн."),
                              QStringLiteral("Витрати по внутрішньому транспорту, грн.")};
const QString kSupplPrm = QStringLiteral("П15");
const QString kSupplName[2] = {
    QStringLiteral("Надбавка к сметной стоимости изысканий с учетом коэффициентовпо таблице 3"),
    QStringLiteral("Надбавка до кошторисної вартості вишукувань з урахуванням коефіцієнтів за таблицею 3")};
// The sum of the three regional increases, by the VarName of each row in kRegionLines. These must
// therefore be known before the metrology line is evaluated.
const QString kSupplFormula = QStringLiteral(" ( SUPPL_TABLE3_1 + SUPPL_TABLE3_3 + SUPPL_TABLE3_2 ) ");

} // namespace

// The row index here must match that of the Calc function for the same coefficient, since
// calcRegion looks for the result under the VarName that initRegion gave it.
void InitIziskRegionKoeff_1_32(TDopZatrati &line) { initRegion(line, kRegionLines[0]); }
void InitIziskRegionKoeff_1_08(TDopZatrati &line) { initRegion(line, kRegionLines[1]); }
void InitIziskRegionKoeff_1_17(TDopZatrati &line) { initRegion(line, kRegionLines[2]); }

double CalcRegionKoeff_1_32(TDopZatrati &line, Parametr &prm) { return calcRegion(line, prm, kRegionLines[0]); }
double CalcRegionKoeff_1_08(TDopZatrati &line, Parametr &prm) { return calcRegion(line, prm, kRegionLines[1]); }
double CalcRegionKoeff_1_17(TDopZatrati &line, Parametr &prm) { return calcRegion(line, prm, kRegionLines[2]); }

// Builds the line of the 5 % accrual on the survey cost, internal transport and regional
// increases. It is complete only after CalcMetrolog1, which supplies the formula of the result.
void InitIziskMetrolog1(TDopZatrati &line)
{
    const QString name[2] = {
        QStringLiteral("Затраты на метрологическое обеспечение единства и точности средств измерений и "
                       "дополнительные амортизационные отчисления"),
        QStringLiteral("Витрати на метрологічне забезпечення єдності й точності засобів вимірів і додаткові "
                       "амортизаційні відрахування")};
    InitRegistryHead(line, {kMetrolog1,
                            true,
                            135,
                            QString(),
                            {name[0], name[1]},
                            {name[0], name[1]},
                            {QStringLiteral("п.14"), QStringLiteral("п.14")}});

    // The rate is an input of its own, so the formulas refer to П13 and do not contain the number.
    AddPrm(line.v1, QStringLiteral("П13"),
           QStringLiteral("Коэффициент к итогу сметной стоимости изысканий без учета расходов, определяемых по табл. 5, "
                          "6, 406 и 410 (СЦИР, общие указания, п.14)"),
           QStringLiteral("Коефіцієнт до підсумку кошторисної вартості вишукувань без урахування витрат, які "
                          "визначаються за табл. 5, 6, 406 і 410 (СЦВР, загальні вказівки, п. 14)"),
           QStringLiteral("0.05"));
    AddPrm(line.v1, QStringLiteral("П2"), QStringLiteral("Стоимость изысканий (базис), руб. (без учета индексных коэффициентов)"),
           QStringLiteral("Вартість вишукувань (базис), крб. (без врахування індексних коефіцієнтів)"),
           QStringLiteral("SUM_ESTIMATE + ВНУТР_ТРАНСП_Р1 + П15"), pfNoEdit | pfNoShow);
    // Created hidden like П2, but CalcMetrolog1 switches П3 on and П2 off on each run; a change of
    // these flags here alone would not last.
    AddPrm(line.v1, QStringLiteral("П3"), QStringLiteral("Сметная стоимость изысканий в текущих ценах, грн."),
           QStringLiteral("Кошторисна вартість вишукувань в поточних цінах, грн."), QStringLiteral("SUM_ESTIMATE"),
           pfNoEdit | pfNoShow);
    // ВН_ТР and then П15 follow П3. CalcMetrolog1 restores the same order in stored lines by using
    // each parameter as the anchor for the next.
    AddPrm(line.v1, kRegionInTrPrm, kRegionInTrName[0], kRegionInTrName[1], QStringLiteral("INTERNAL_TRANSPORT1"), pfNoEdit);
    AddPrm(line.v1, kSupplPrm, kSupplName[0], kSupplName[1], kSupplFormula, pfNoEdit);
    AddDogKoefPrm(line.v2, pfNoShowFormula | pfNoEdit);
    // The formula is empty on purpose at this point, because its form depends on the contract
    // coefficient, which is read from prm in CalcMetrolog1.
    AddPrm(line.v2, kMetrolog1, QStringLiteral("Стоимость расходов по метрологическому обеспечению, грн."),
           QStringLiteral("Вартість витрат по метрологічному забезпеченню, грн."), QString(), pfNoEdit);
    AddVsegoPrm(line, pfNoShow | pfNoEdit);
}

// Repairs the inputs of a stored line, then chooses the formula of the result. The steps depend on
// each other: ВН_ТР has to be in place before П15 can be inserted after it, and both before the
// formula that reads them is set.
double CalcMetrolog1(TDopZatrati &line, Parametr &prm)
{
    ShowPrm(line, QStringLiteral("П3"), true);
    ShowPrm(line, QStringLiteral("П2"), false);
    // Resets the formula on every run, so whatever a stored line held for П3 is replaced by the
    // plain survey cost.
    SetPrmFormula(line, QStringLiteral("П3"), QStringLiteral("SUM_ESTIMATE"));

    // Without П3 there is no anchor, and a missing ВН_ТР is then not added. The test for an
    // existing ВН_ТР keeps repeated runs from inserting it twice.
    const int p3 = line.GetV1ItemIndex(QStringLiteral("П3"));
    // The new input is passed on together with prm because it joins the line during the
    // calculation, while the formula set below already reads it.
    if (p3 >= 0 && line.GetV1ItemIndex(kRegionInTrPrm) < 0)
        DefineRepairedInput(
            InsertPrm(line.v1, p3 + 1, kRegionInTrPrm, kRegionInTrName[0], kRegionInTrName[1], QStringLiteral("INTERNAL_TRANSPORT1"),
                      pfNoEdit),
            prm);
    // Looked up only after the insertion above, so that a ВН_ТР added a moment ago also serves as
    // the anchor for П15.
    const int inTr = line.GetV1ItemIndex(kRegionInTrPrm);
    if (inTr >= 0 && line.GetV1ItemIndex(kSupplPrm) < 0)
        DefineRepairedInput(InsertPrm(line.v1, inTr + 1, kSupplPrm, kSupplName[0], kSupplName[1], kSupplFormula, pfNoEdit),
                            prm);
    // Same repair as in calcRegion: the contract coefficient goes in at the index of the result,
    // that is, directly before it.
    if (line.GetV2ItemIndex(kDogKoefPrm) < 0) {
        const int at = line.GetV2ItemIndex(kMetrolog1);
        if (at >= 0)
            InsertDogKoefPrm(line.v2, at, pfNoShowFormula | pfNoEdit);
    }
    // For П3 = 200 000, ВН_ТР = 10 000, П15 = 30 000 and П13 = 0.05, a coefficient of 1 gives 240
    // 000 * 0.05 = 12 000. With П14 = 0.9 it is 200 000 * 0.05 * 0.9 + 40 000 * 0.05 = 9 000 + 2
    // 000 = 11 000.
    const bool one = DogKoefIsOne(prm);
    // The contract coefficient applies to the survey cost only.
    SetPrmFormula(line, kMetrolog1,
                  one ? QStringLiteral(" ( П3 + ВН_ТР + П15 )  * П13")
                      : QStringLiteral(" ( П3 * П13 ) * П14 + (ВН_ТР + П15) * П13"));
    ShowDogKoef(line, one);
    // As in calcRegion, the 0 is not the accrual; the formula just set yields it.
    return 0;
}

// Builds the metrology line of one survey group. Unlike METROLOG1 it has its final formula from
// the start, takes in neither the regional increases nor the contract coefficient, and has the
// rate written in the formula instead of in a parameter.
void InitMetrologRaschet(TDopZatrati &line, TVidIzisk group)
{
    const QString &suffix = GroupSuffix(group);
    const QString h[2] = {GroupHint(0, group, true), GroupHint(1, group, true)};
    const bool geodez = group == viEngGeodez;
    // The group's suffix makes the variable distinct, so lines of several groups can stand in one
    // list. The same suffix selects the group's internal transport cost in П2.
    const QString var = QStringLiteral("METROLOG") + suffix;

    InitIziskLine(line, var, true);
    line.Level = 135;
    line.NameForPrint[0] = QStringLiteral("затраты по метрологическому обеспечению единства и точности средств "
                                          "измерений и дополнительным амортизационным отчислениям (") +
                           h[0] + u')';
    line.NameForPrint[1] = QStringLiteral("витрати по метрологічному забезпеченню єдності й точності засобів вимірів "
                                          "і додаткових амортизаційних відрахувань (") +
                           h[1] + u')';
    line.Name[0] = QStringLiteral("Метрологическое обеспечение единства точности средств измерений, дополнительные "
                                  "амортизационные отчисления");
    line.Name[1] = QStringLiteral("Метрологічне забезпечення єдності точності засобів вимірів, додаткові "
                                  "амортизаційні відрахування");
    line.NameRaschObosnov[0] = QStringLiteral("Сб. цен на изыск. работы. Общ.указ. п.14");
    line.NameRaschObosnov[1] = QStringLiteral("Зб. цін на вишук. роботи. Заг.вказ. п.14");

    // The base is the sum of the group's two estimates. Every group other than viEngGeodez takes
    // the vzIzisk pair, so a new group with estimates of its own would need a branch here.
    const QString cost = geodez ? QStringLiteral("SUM_ESTIMATE") + dzNameSuf[vzEngGeo] + QStringLiteral(" + ") +
                                      QStringLiteral("SUM_ESTIMATE") + dzNameSuf[vzEngGeoKamer]
                                : QStringLiteral("SUM_ESTIMATE") + dzNameSuf[vzIzisk] + QStringLiteral(" + ") +
                                      QStringLiteral("SUM_ESTIMATE") + dzNameSuf[vzIziskKamer];
    AddPrm(line.v1, QStringLiteral("П1"), QStringLiteral("Стоимость изысканий (") + h[0] + QStringLiteral("),грн"),
           QStringLiteral("Кошторисна вартість (") + h[1] + QStringLiteral("),грн"), cost);
    // Refers to the internal transport variable of the same group, so that name and the suffix
    // must stay in agreement with the line that defines it.
    AddPrm(line.v1, QStringLiteral("П2"),
           QStringLiteral("Стоимость расходов по внутреннему транспорту (") + h[0] + QStringLiteral("),грн"),
           QStringLiteral("Вартість расходів по внутрішньому транспорту(") + h[1] + QStringLiteral("),грн"),
           QStringLiteral("INTERNAL_TRANSPORT") + suffix);
    // The result bears the line's own variable, as in the other lines here, and the total added
    // next comes after it.
    AddPrm(line.v2, var, QStringLiteral("Стоимость расходов по метрологическому обеспечению (") + h[0] + QStringLiteral("),грн"),
           QStringLiteral("Вартість витрат по метрологічному забезпеченню (") + h[1] + QStringLiteral("),грн"),
           QStringLiteral("(П1 + П2) * 0,05"));
    AddVsegoPrm(line, 0);
}
