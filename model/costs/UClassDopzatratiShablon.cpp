// The built-in additional-cost templates of new estimates: the standard
// vocabulary of additional costs that users' formulas refer to.

#include "UClassDopzatrati.h"

namespace {

// A formula line with the template defaults (own decimals 255, TypeWizard
// 0); name and formula through the setters.
std::unique_ptr<TDopZatrati> newLine(const QString &var, const QString &nameRu, const QString &nameUa,
                                     const QString &formula)
{
    auto d = std::make_unique<TDopZatrati>();
    d->SetNameVar(var);
    d->Name[0] = nameRu;
    d->Name[1] = nameUa;
    d->SetFormula(formula);
    return d;
}

// ---------------------------------------------------------------------------
// Cost-component shares

// A share of the document total; a null percentage makes a heading.
struct TShareDef {
    const char16_t *Var;
    const char16_t *NameRu;
    const char16_t *NameUa;
    // A null entry leaves the line out of that column's template when DefaultShablon3P builds it.
    // Heading rows therefore need some non-null text here, although it is not used as a number.
    const char16_t *Percent[3]; // columns: design, survey, geodesy
};

// Turns a table row into a list line. ФОТ with "49.46" becomes "ФОТ = ВСЕГО * 49.46 / 100", so a
// total of 1000 gives 494.60. The percentage is pasted in as text, so it must be written with the
// decimal point the formula is to contain.
void addShare(TCollDopZatrati &list, const TShareDef &def, const char16_t *percent, bool bold = false)
{
    const QString var = QString::fromUtf16(def.Var);
    // The trailing $ of the variable name decides what is a heading, not the percentage. A heading
    // gets the formula "0" and TypeWizard 0, and its percent argument is ignored.
    const bool heading = var.endsWith(QChar('$'));
    auto d = newLine(var, QString::fromUtf16(def.NameRu), QString::fromUtf16(def.NameUa),
                     heading ? QStringLiteral("0")
                             : var + QStringLiteral(" = ВСЕГО * ") + QString::fromUtf16(percent) +
                                   QStringLiteral(" / 100"));
    d->TypeWizard = heading ? 0 : 1;
    if (bold) {
        d->FormatBold = true;
        d->AlignLeft = false;
    }
    list.Add(std::move(d));
}

// Only its being non-null matters: it gets heading rows past the null test in DefaultShablon3P,
// and its text reaches no formula.
constexpr const char16_t *kHeading = u"heading";

// Row order is the order of lines in the finished list. The rows after ВТЧ$ break down АДМИН_ЗАТ
// and are not further shares: in the design column 7.64 + 2.92 + 3.97 = 14.53. Without them that
// column adds up to 100, so changing one share means balancing the others.
const TShareDef kShablon3P[] = {
    {u"ВТЧ1$", u"в том числе по составляющим стоимости:", u"у тому числі по складових вартості:",
     {kHeading, kHeading, kHeading}},
    {u"ФОТ", u"Фонд оплаты труда (ФОТ)", u"Фонд оплати праці (ФОП)", {u"49.46", u"38.22", u"44.37"}},
    {u"НФОТ", u"Начисления на ФОТ", u"Нарахування на ФОП", {u"18.92", u"14.63", u"16.97"}},
    {u"МТ", u"Материалы и выполнение работ", u"Матеріали на виконання робіт", {u"2.27", u"4.54", u"2.75"}},
    {u"АМОРТ", u"Амортизация", u"Амортизація", {u"1.86", u"3.91", u"2.50"}},
    {u"ИЗНОСИНВ", u"Износ малоценного инвентаря", u"Зношення малоцінного інвентарю", {u"0.15", u"0.7", u"0.62"}},
    {u"ТИП_ПРОЕКТ", u"Приобретение типовых проектов", u"Придбання типових проєктів", {u"0.89", nullptr, nullptr}},
    {u"УСЛ_ОРГ", u"Услуги сторонних организаций", u"Послуги сторонніх організацій", {nullptr, u"2.42", u"1.25"}},
    {u"ПОЛЕВ_РАСХ", u"Полевые расходы", u"Польові витрати", {nullptr, u"2.01", u"1.76"}},
    {u"ТРАНСП_РАСХ", u"Транспортные расходы", u"Транспортні витрати", {nullptr, u"9.69", u"6.30"}},
    {u"СОДЕРЖ_ЗД", u"Содержание зданий", u"Утримання будинків", {u"2.16", u"0.37", u"0.32"}},
    {u"ПОЧТА", u"Почта, телеграф, телефон", u"Пошта, телеграф, телефон", {u"0.23", u"0.14", u"0.12"}},
    {u"ОХРАНА", u"Охрана", u"Охорона", {u"0.15", u"0.30", u"0.27"}},
    {u"ПРОЧИЕ", u"Прочие затраты", u"Інші витрати", {u"3.05", u"2.63", u"1.69"}},
    {u"СМТ_ПРИБ", u"Сметная прибыль", u"Кошторисний прибуток", {u"6.33", u"6.39", u"6.31"}},
    {u"АДМИН_ЗАТ", u"Административные затраты", u"Адміністративні витрати", {u"14.53", u"14.08", u"14.77"}},
    {u"ВТЧ$", u"в том числе:", u"у тому числі:", {kHeading, kHeading, kHeading}},
    {u"АДМ_ФОТ", u"фонд оплаты труда", u"фонд оплати праці", {u"7.64", u"7.41", u"8.42"}},
    {u"АДМ_НФОТ", u"начисления на ФОТ", u"нарахування на ФОП", {u"2.92", u"2.84", u"3.22"}},
    {u"АДМ_ПРОЧ", u"прочие затраты", u"інші витрати", {u"3.97", u"3.83", u"3.13"}},
};

// The methodology structure: one percentage column; bold lines marked.
struct TMetodDef {
    TShareDef Share;
    // Handed to addShare, which sets FormatBold and clears AlignLeft for such lines; the others
    // keep the defaults of a new line.
    bool Bold;
};

// Shared text: besides several rows of kRaschMetod it captions the СОЦ line of two salary
// templates, so an edit here changes those as well.
constexpr const char16_t *kNFOTRu =
    u"Отчисления на общеобязательное государственное пенсионное и социальное страхование";
constexpr const char16_t *kNFOTUa =
    u"Відрахування на загальнообов'язкове державне пенсійне та соціальне страхування";
constexpr const char16_t *kZPProdRu = u"Заработная плата производственного персонала";
constexpr const char16_t *kZPProdUa = u"Заробітна плата виробничого персоналу";

// Bold rows are totals of the plain rows below them and must be kept in step by hand. ПР is 37.0 +
// 8.14 + 9.24 = 54.38, and ОБЩЕПРОИЗВ is the sum of its nine parts, 22.37. СТОИМ is those two
// together, 76.75; with ПРБ 7.67 and АДМИН_ЗАТ 15.58 it makes 100. Only the first percentage
// column is filled, the one DefaultRaschMetod reads.
const TMetodDef kRaschMetod[] = {
    {{u"ВТЧ1$", u"в том числе по составляющим стоимости:", u"у тому числі по складових вартості:", {kHeading}}, false},
    {{u"ПР", u"Прямые затраты", u"Прямі витрати", {u"54.38"}}, true},
    {{u"ПР_ВТЧ$", u"в том числе:", u"у тому числі:", {kHeading}}, false},
    {{u"ФОТ", kZPProdRu, kZPProdUa, {u"37.0"}}, false},
    {{u"НФОТ", kNFOTRu, kNFOTUa, {u"8.14"}}, false},
    {{u"МТ", u"Производственные затраты", u"Виробничі витрати", {u"9.24"}}, false},
    {{u"ОБЩЕПРОИЗВ", u"Общепроизводственные затраты", u"Загальновиробничі витрати", {u"22.37"}}, true},
    {{u"ОБЩЕПРОИЗВ_ВТЧ$", u"в том числе:", u"у тому числі:", {kHeading}}, false},
    {{u"ФОТ_ОБЩЕПРОИЗВ", kZPProdRu, kZPProdUa, {u"5.82"}}, false},
    {{u"НФОТ_ОБЩЕПРОИЗВ", kNFOTRu, kNFOTUa, {u"1.28"}}, false},
    {{u"МТО", u"Материально-техническое обеспечение", u"Матеріально-технічне забезпечення", {u"1.2"}}, false},
    {{u"КОМУН", u"Коммунальные услуги", u"Комунальні послуги", {u"2.81"}}, false},
    {{u"СВЯЗЬ", u"Услуги связи", u"Послуги зв'язку", {u"0.82"}}, false},
    {{u"ТРАНС", u"Транспортные услуги", u"Транспортне обслуговування", {u"0.81"}}, false},
    {{u"АМОРТ", u"Амортизационные отчисления", u"Амортизаційні відрахування", {u"2.06"}}, false},
    {{u"ОСН_СРЕДСТВА", u"Содержание, эксплуатация и ремонт основных средств",
      u"Утримання, експлуатація та ремонт основних засобів", {u"2.51"}},
     false},
    {{u"СОДЕРЖ_ЗД", u"Хозяйственные и другие общепроизводственные затраты",
      u"Господарські та інші загальновиробничі витрати", {u"5.06"}},
     false},
    {{u"СТОИМ", u"Всего себестоимость", u"Всього собівартість", {u"76.75"}}, true},
    {{u"ПРБ", u"Прибыль (10%)", u"Прибуток (10%)", {u"7.67"}}, true},
    {{u"АДМИН_ЗАТ", u"Административные затраты", u"Адміністративні витрати", {u"15.58"}}, true},
    {{u"АДМИН_ВТЧ$", u"в том числе:", u"у тому числі:", {kHeading}}, false},
    {{u"АДМ_ФОТ", u"Зароботная плата административного персонала", u"Заробітна плата адміністративного персоналу",
      {u"9.08"}},
     false},
    {{u"АДМ_НФОТ", kNFOTRu, kNFOTUa, {u"2.00"}}, false},
    {{u"АДМ_ПРОЧ", u"прочие затраты", u"інші витрати", {u"4.5"}}, false},
};

// ---------------------------------------------------------------------------
// Salary-based templates

enum TSalaryTemplate { stRasch, stDSTU, stMetod3P };

// The text of DefaultRasch, or of the other two templates.
QString byTemplate(TSalaryTemplate t, const char16_t *rasch, const char16_t *other)
{
    return QString::fromUtf16(t == stRasch ? rasch : other);
}

// The parameters of the contributions line СОЦ.
void addSocParams(TDopZatrati &d, TSalaryTemplate t)
{
    // DefaultRasch has no Ukrainian captions of its parameters.
    auto ua = [t](const char16_t *text) { return t == stRasch ? QString() : QString::fromUtf16(text); };
    d.v1.AddNew(QStringLiteral("М1"),
                byTemplate(t, u"Затраты на оплату первых 5 дней врем. нетрудосп. за предыдущий период",
                           u"Затраты на оплату первых 5 дней временной нетрудоспособности за предыдущий период"),
                ua(u"Витрати на оплату перших 5 днів тимчасової непрацездатності за попередній період"),
                QStringLiteral("М_ФАКТ_Н5"));
    d.v1.AddNew(QStringLiteral("М2"),
                QStringLiteral("Затраты на оплату временной нетрудоспособности свыше 5 дней за предыдущий период"),
                ua(u"Витрати на оплату тимчасової непрацездатності понад 5 днів за попередній період"),
                QStringLiteral("М_ФАКТ_ВН"));
    d.v1.AddNew(QStringLiteral("ЗП_ПРЕД"),
                QStringLiteral("Заработная плата производственного персонала по трудовым договорам за предыдущий период"),
                ua(u"Заробітня плата виробничого персоналу за трудовими договорами за попередній період"),
                QStringLiteral("ЗП_ФАКТ_ПП"));

    struct Computed {
        const char16_t *Var, *NameRu, *NameUa, *Formula;
        // True for the three coefficients, which the user may override; the amounts derived from
        // them are locked.
        bool CanEdit;
    };
    // The previous period's costs are scaled to the current salary. With М1 500, М2 300, ЗП_ПРЕД
    // 10000 and ЗП_ОСН 20000, С_Н5 is 1000 and С_ТН 600; a КР_ТН of 0.4 makes С_ТН_ЕВ 640. These
    // names are used by the formulas further down, so renaming one means changing those texts too.
    const Computed computed[] = {
        {u"КР_ТД", u"Коэффициент для расчета единого взноса", u"Коефіцієнт для розрахунку єдиного внеску", u"К_ТД_ЕВ",
         true},
        {u"КР_ГПД", u"Коэффициент для расчета единого взноса по гражданско-правовым договорам",
         u"Коефіцієнт для розрахунку єдиного внеску за цивільно-правовими договорами", u"К_ГПД_ЕВ", true},
        {u"КР_ТН", u"Коэффициент для расчета единого взноса на сумму оплаты первых 5 дней ",
         u"Коефіцієнт для розрахунку єдиного внеску на суму оплати перших 5 днів", u"К_ВН_ЕВ", true},
        {u"С_Н5", u"Средства на оплату первых 5 дней нетрудоспособности",
         u"Кошти на оплату перших 5 днів непрацездатності", u"М1 / ЗП_ПРЕД * ЗП_ОСН", false},
        {u"С_ТН",
         t == stRasch ? u"Средства на оплату помощи по временной нетрудоспособностью свыше 5 дней"
                      : u"Средства на оплату помощи по временной нетрудоспособности свыше 5 дней",
         u"Кошти на оплату допомоги щодо тимчасової непрацездатності понад 5 днів", u"М2 / ЗП_ПРЕД * ЗП_ОСН", false},
        {u"С_ТН_ЕВ",
         u"Средства на оплату единого взноса на сумму оплаты первых 5 дней нетрудоспособности и помощи по временной "
         u"нетрудоспособностью свыше 5 дней",
         u"Кошти на оплту єдиного внеску на суму оплати перших 5 днів непрацездатності та допомоги щодо тимчасової "
         u"непрацездатності понад 5 днів",
         u"(С_Н5 + С_ТН) * КР_ТН", false},
    };
    for (const Computed &c : computed)
        d.v2.AddNew(QString::fromUtf16(c.Var), QString::fromUtf16(c.NameRu), ua(c.NameUa), QString::fromUtf16(c.Formula))
            .CanEdit = c.CanEdit;
    const QString lineUa = t == stRasch ? QString() : d.Name[1];
    // The result entry bears the line's own variable name. С_ТН is not a term of its own here: it
    // enters only through С_ТН_ЕВ, while С_Н5 counts both directly and through it.
    d.v2.AddNew(d.NameVar(), d.Name[0], lineUa, QStringLiteral("ЗП_ОСН * КР_ТД + ЗП_ГРАЖД * КР_ГПД + С_Н5 + С_ТН_ЕВ"))
        .CanEdit = false;
    // Adds the line's result to the running total. It is bookkeeping rather than something to
    // read, so it is neither editable, printed nor shown.
    TItemParam &total =
        d.v2.AddNew(QStringLiteral("TOTAL_ESTIMATE"), d.Name[0], lineUa, QStringLiteral("TOTAL_ESTIMATE + ") + d.NameVar());
    total.CanEdit = false;
    total.IsPrint = false;
    total.CanShow = false;
}

void addSalaryLine(TCollDopZatrati &list, const QString &var, const QString &nameRu, const QString &nameUa,
                   const QString &formula, bool autosum)
{
    auto d = newLine(var, nameRu, nameUa, formula);
    // Set for component amounts and left off for lines that restate a sum, such as ЗП_ОСН, СЕБЕСТ
    // and ВСЕГОСМТ.
    d->fl_Autosum = autosum;
    list.Add(std::move(d));
}

// Builds the three salary templates from one sequence, with t choosing captions, formulas and a
// few lines. The old content is dropped first. Later formulas refer to lines added earlier, so
// both the variable names and the order matter when a line is moved or renamed.
void buildSalaryTemplate(TCollDopZatrati &list, TSalaryTemplate t)
{
    list.Clear();
    const bool metod3P = t == stMetod3P;
    // Must come before ЗП_ОСН, which includes it: a BASIC_SALARY of 10000 gives 830 here and 10830
    // there. DefaultRasch is the one template that leaves the autosum flag off for this line.
    addSalaryLine(list, QStringLiteral("ЗП_ДОП"),
                  byTemplate(t, u"Дополнительная заработная плата (отпуск)", u"Дополнительная заработная плата"),
                  byTemplate(t, u"Додаткова заробітна плата (відпустка)", u"Додаткова заробітна плата "),
                  QStringLiteral("ЗП_ДОП = BASIC_SALARY * 0.083"), t != stRasch);
    addSalaryLine(list, QStringLiteral("ЗП_ОСН"),
                  QStringLiteral("Основная и дополнительная заработная плата производственного персонала"),
                  QStringLiteral("Основна та додаткова заробітна плата виробничого персоналу"),
                  QStringLiteral("ЗП_ОСН = BASIC_SALARY + ЗП_ДОП"), false);
    if (!metod3P)
        addSalaryLine(list, QStringLiteral("ЗП_ГРАЖД"),
                      QStringLiteral("Сумма вознаграждения физическим лицам по гражданско-правовым договорам"),
                      QStringLiteral("Сума винагороди фізичним особам за цивільно-правовими договорами"),
                      QStringLiteral("ЗП_ГРАЖД = ЗП_ГРАЖД"), false);

    // Created without a formula, since its calculation lives in the v1 and v2 entries. It has to
    // be filled before it is moved into the list, because soc no longer owns the line afterwards.
    auto soc = newLine(QStringLiteral("СОЦ"),
                       byTemplate(t, u"Отчисления на социальные мероприятия", kNFOTRu),
                       byTemplate(t, u"Відрахування на соціальні заходи", kNFOTUa), QString());
    // In these templates the value 1 goes with lines that carry v1 and v2 entries: this one and
    // the business-trip line.
    soc->TypeZ = 1;
    addSocParams(*soc, t);
    list.Add(std::move(soc));

    // A formula of zero lets the line exist under its name, so others can refer to it, while it
    // contributes nothing until the formula is changed.
    addSalaryLine(list, QStringLiteral("МТР"), QStringLiteral("Материальные затраты"),
                  QStringLiteral("Матеріальні витрати"), QStringLiteral("МТР = 0;"), true);
    addSalaryLine(list, QStringLiteral("ДР"),
                  metod3P ? QStringLiteral("Другие прямые затраты (в том числе, прямые затраты на внешний и внутренний "
                                           "транспорт (для изыскательских работ)")
                          : QStringLiteral("Другие прямые затраты"),
                  metod3P ? QStringLiteral("Інші прямі витрати (у тому числі, прямі витрати на зовнішній і внутрішній "
                                           "транспорт (для вишукувальних робіт)")
                          : QStringLiteral("Інші прямі витрати"),
                  QStringLiteral("ДР = 0;"), true);
    if (metod3P) {
        // This template has a detailed trip calculation under the variable КОМ, where the other
        // two have a plain line of the same name. The decimals and autosum flag are set here
        // because InitKomandirRaschetDefault does not touch them.
        auto kom = std::make_unique<TDopZatrati>();
        kom->SetDigCount(DigCountOfList);
        kom->TypeZ = 1;
        kom->fl_Autosum = true;
        // The line is not in the list yet, so the printed number is the count of the lines before
        // it, here 5.
        InitKomandirRaschetDefault(*kom, list.GetCount());
        list.Add(std::move(kom));
        addSalaryLine(list, QStringLiteral("СО"), QStringLiteral("Затраты на работы, выполняемые сторонними организациями"),
                      QStringLiteral("Витрати на роботи, що виконуються сторонніми організаціями"),
                      QStringLiteral("СО = 0;"), true);
    } else {
        addSalaryLine(list, QStringLiteral("КОМ"), QStringLiteral("Командировки производственного персонала"),
                      QStringLiteral("Відрядження виробничого персоналу"), QStringLiteral("КОМ = 0;"), true);
    }
    // The methodology template starts with 40% of ЗП_ОСН, so 10830 gives 4332; the others start at
    // zero.
    addSalaryLine(list, QStringLiteral("ОБЩ_РАСХ"), QStringLiteral("Общепроизводственные расходы"),
                  QStringLiteral("Загальновиробничі витрати"),
                  metod3P ? QStringLiteral("ОБЩ_РАСХ = ЗП_ОСН  * 40 / 100;") : QStringLiteral("ОБЩ_РАСХ = 0;"), true);
    // Captures the total reached at this point, before profit, administrative costs and taxes are
    // listed. The DSTU template reads it from ВСЕГО and the other two from TOTAL_ESTIMATE;
    // ВСЕГОСМТ at the end makes the same choice, so the two lines should be changed together.
    addSalaryLine(list, QStringLiteral("СЕБЕСТ"), QStringLiteral("Всего себестоимость"),
                  QStringLiteral("Всього собівартість"),
                  t == stDSTU ? QStringLiteral("СЕБЕСТ = ВСЕГО;") : QStringLiteral("СЕБЕСТ = TOTAL_ESTIMATE;"), false);
    // Indexed directly by TSalaryTemplate, as is pribUa. The order must follow stRasch, stDSTU,
    // stMetod3P, and a new template needs an entry in both arrays.
    const QString pribRu[] = {
        QStringLiteral("Прибыль"),
        QStringLiteral("Прибыль (за исключением командировочных производственного персонала)"),
        QStringLiteral("Прибыль (за исключением командировок производственного персонала и затрат на работы, "
                       "выполняемые сторонними организациями)")};
    const QString pribUa[] = {
        QStringLiteral("Прибуток"), QStringLiteral("Прибуток (за виключенням відрядження виробничого персоналу)"),
        QStringLiteral("Прибуток (за виключенням відряджень виробничого персоналу та витрат на роботи, що "
                       "виконуються сторонніми організаціями)")};
    addSalaryLine(list, QStringLiteral("ПРИБ"), pribRu[t], pribUa[t],
                  metod3P ? QStringLiteral("ПРИБ = (TOTAL_ESTIMATE - КОМ - СО) * 0,10;") : QStringLiteral("ПРИБ = 0;"),
                  true);
    // For the methodology template this is 35% of ЗП_ОСН, not of the cost total: 10830 gives
    // 3790.50.
    addSalaryLine(list, QStringLiteral("АДМИН"), QStringLiteral("Административные расходы"),
                  QStringLiteral("Адміністративні витрати"),
                  metod3P ? QStringLiteral("АДМИН = ЗП_ОСН  * 35 / 100;") : QStringLiteral("АДМИН = 0;"), true);
    addSalaryLine(
        list, QStringLiteral("НАЛОГИ"),
        byTemplate(t,
                   u"Налоги, сборы, обязательные платежи (кроме НДС),установленные действующим законодательством и не "
                   u"учтенные составляющими указанной стоимости",
                   u"Налоги, сборы, обязательные платежи (кроме НДС),установленные действующим законодательством и не "
                   u"учтенные составляющими в позициях \"Всего себестоимость\" и \"Административные расходы\""),
        byTemplate(t,
                   u"Податки, збори, обов`язкові платежі (крім ПДВ), встановлені чинним законодавством і не враховані "
                   u"складовими зазначеної вартості",
                   u"Податки, збори, обов`язкові платежі (крім ПДВ), встановлені чинним законодавством і не враховані "
                   u"складовими у рядках \"Всього собівартість\" та \"Адміністративні витрати\""),
        QStringLiteral("НАЛОГИ = 0;"), true);
    addSalaryLine(list, QStringLiteral("ВСЕГОСМТ"), byTemplate(t, u"Всего", u"Стоимость работы"),
                  byTemplate(t, u"Всього", u"Вартість роботи"),
                  t == stDSTU ? QStringLiteral("ВСЕГОСМТ = ВСЕГО;") : QStringLiteral("ВСЕГОСМТ = TOTAL_ESTIMATE;"),
                  false);
}

// ---------------------------------------------------------------------------
// Inspection template

struct TObserveDef {
    const char16_t *Var;
    const char16_t *NameRu;
    const char16_t *NameUa;
    const char16_t *Formula; // none: the default value alone
    double DefVal;
    int Digits;         // -1: the list's (255)
    bool TemplateLevel; // level 100 (with TypeWizard 2 and decimals 255)
    bool Print;
};

// A null formula becomes an empty string, leaving the default value as the line's content. Digits
// is narrowed to uint8_t, so values above 255 would wrap: 300 would become 44.
void addObserve(TCollDopZatrati &list, const TObserveDef &def)
{
    auto d = newLine(QString::fromUtf16(def.Var), QString::fromUtf16(def.NameRu), QString::fromUtf16(def.NameUa),
                     def.Formula ? QString::fromUtf16(def.Formula) : QString());
    d->SetDefVal(def.DefVal);
    // Level and TypeWizard are touched only for such lines; the rest keep what newLine gave them.
    if (def.TemplateLevel) {
        d->Level = 100;
        d->TypeWizard = 2;
    }
    d->SetDigCount(def.Digits < 0 ? DigCountOfList : static_cast<uint8_t>(def.Digits));
    d->IsPrint = def.Print;
    list.Add(std::move(d));
}

// The business-trip line of the inspection template.
void addObserveKom(TCollDopZatrati &list)
{
    auto kom = std::make_unique<TDopZatrati>();
    kom->SetDefVal(0);
    kom->SetDigCount(DigCountOfList);
    kom->Level = 100;
    kom->TypeWizard = 0;
    // Taken before the move, since kom no longer owns the line after Add.
    TDopZatrati &ref = *kom;
    list.Add(std::move(kom));
    // Runs after Add, so the count includes this line and its printed number is its own one-based
    // position. It sets name, formula and parameters but leaves the level and decimals chosen
    // above alone.
    InitKomandirRaschetDefault(ref, list.GetCount());
}

// Any method other than 3, 4 or 5 falls back to 64.38 rather than being rejected. The value is
// only a default for ПБ_ЗП and is used only by the variant that shows the cost.
double observeRate(int method)
{
    switch (method) {
    case 3: return 64.125;
    case 4: return 168.75;
    case 5: return 222.5;
    default: return 64.38;
    }
}

} // namespace

void DefaultShablon3P(TCollDopZatrati &list, TVidZatrat vz)
{
    // Clearing comes before the kind is examined, so a kind without a column leaves an empty list,
    // not the previous content.
    list.Clear();
    int column;
    switch (vz) {
    case vzProj:
    case vzProjPlan: column = 0; break;
    case vzIzisk:
    case vzIziskKamer: column = 1; break;
    case vzEngGeo:
    case vzEngGeoKamer: column = 2; break;
    default: return;
    }
    // The column decides which lines exist as well as their shares. Design has ТИП_ПРОЕКТ but not
    // УСЛ_ОРГ, ПОЛЕВ_РАСХ and ТРАНСП_РАСХ, giving 17 lines; the survey and geodesy columns are the
    // reverse, with 19.
    for (const TShareDef &def : kShablon3P)
        if (const char16_t *percent = def.Percent[column])
            addShare(list, def, percent);
}

void DefaultRaschMetod(TCollDopZatrati &list)
{
    list.Clear();
    for (const TMetodDef &def : kRaschMetod)
        addShare(list, def.Share, def.Share.Percent[0], def.Bold);
}

void DefaultRasch(TCollDopZatrati &list) { buildSalaryTemplate(list, stRasch); }

void DefaultRaschDSTU(TCollDopZatrati &list) { buildSalaryTemplate(list, stDSTU); }

void DefaultRaschMetod3P(TCollDopZatrati &list) { buildSalaryTemplate(list, stMetod3P); }

// Appends to the list without clearing it, unlike the other template builders here, so a caller
// wanting this template alone must pass an empty list. The two variants share variable names such
// as ПБ_ТРУД, ПБ_ЗП and ПБ_ДЦ but compute them differently.
void InitShablonObserve(TCollDopZatrati &list, bool showCost, int method)
{
    if (showCost) {
        addObserve(list, {u"ПБ_ТРУД", u"Трудозатраты, чел.-час", u"Трудовитрати, люд.-год.", nullptr, 0, 3, false, true});
        addObserve(list, {u"ПБ_ЗП", u"Среднечасовой показатель стоимости, грн.",
                          u"Середньогодинний показник вартості, грн.", nullptr, observeRate(method), 2, false, true});
        // Also gives ПБ_СУМ a first value without the coefficient, which the ПБ_СУМ line below
        // then replaces. With ПБ_ТРУД 10 and method 3 both are 641.25. The line is kept out of
        // print.
        addObserve(list, {u"ПБ_СУМ_ЗП", u"Итого по смете , грн.", u"Разом по кошторису, грн.",
                          u"ПБ_СУМ_ЗП = (ПБ_ТРУД * ПБ_ЗП ); ПБ_СУМ = ПБ_СУМ_ЗП ", 0, -1, true, false});
        // Built by hand because TObserveDef has no field for Kind. The default of 1 leaves the
        // price unchanged; 1.2 turns 641.25 into 769.50.
        auto koef = newLine(QStringLiteral("ДОГ_КОЭФ"), QStringLiteral("Договорной коэффициент изменения стоимости"),
                            QStringLiteral("Договірний коефіцієнт зміни вартості"), QString());
        koef->SetDefVal(1);
        koef->Kind = kdKoef;
        koef->SetDigCount(4);
        list.Add(std::move(koef));
        addObserve(list, {u"ПБ_СУМ", u"Итого по смете с договорным коэффициентом, грн.",
                          u"Разом по кошторису з договірним коєфіцієнтом, грн.",
                          u"ПБ_СУМ = (ПБ_ТРУД * ПБ_ЗП ) * ДОГ_КОЭФ", 0, -1, true, true});
        addObserveKom(list);
        // Sets ВСЕГО outright instead of adding to it. The КОМ formula has already increased
        // ВСЕГО, so the assignment keeps the trip from counting twice: 769.50 with КОМ 100 gives
        // 869.50.
        addObserve(list, {u"ПБ_ДЦ", u"Всего, грн.", u"Всього, грн.", u" ПБ_ДЦ = ПБ_СУМ + КОМ; ВСЕГО = ПБ_ДЦ", 0, -1,
                          true, true});
        return;
    }
    addObserve(list, {u"ПБ_ТРУД", u"Трудозатраты, чел.-час", u"Трудовитрати, люд.-год.", nullptr, 0, 3, false, true});
    addObserve(list, {u"ПБ_ЗП", u"Среднечасовая зарплата специалиста, грн.", u"Середньогодинна зарплата фахівця, грн.",
                      nullptr, 0, 2, false, true});
    // Entered as a percentage and divided by 100 only in the ПБ_ДЦ formula, like the other
    // percentages of this variant; a value of 0.22 would therefore mean 0.22%, not 22%.
    addObserve(list, {u"ПБ_ФОТ",
                      u"Обязательные отчисления, которые определяются от фонда оплаты труда, в том числе, %",
                      u"Обов'язкові відрахування, які визначаються від фонду оплати праці, у тому числі, %", nullptr,
                      22, 1, false, true});
    addObserve(list, {u"ПБ_НАКЛ", u"  накладные затраты, %", u"  накладні витрати, %", nullptr, 0, 1, false, true});
    addObserve(list, {u"ПБ_БАНК", u"  банковское обслуживание, %", u"  банківське обслуговування, %", nullptr, 0, 1,
                      false, true});
    // Sums the two percentages listed just above: ПБ_НАКЛ 5 and ПБ_БАНК 3 give 8. It has the level
    // and TypeWizard of a template-level line, but four decimals of its own instead of the list's.
    auto prochFot = newLine(QStringLiteral("ПБ_ПРОЧФОТ"),
                            QStringLiteral("Прочие затраты, которые определяются от фонда оплаты труда, в точм числе, %"),
                            QStringLiteral("Інші витрати, які визначаються від фонду оплати праці, у тому числі, %"),
                            QStringLiteral("ПБ_ПРОЧФОТ = ПБ_НАКЛ + ПБ_БАНК"));
    prochFot->Level = 100;
    prochFot->TypeWizard = 2;
    prochFot->SetDigCount(4);
    list.Add(std::move(prochFot));
    addObserveKom(list);
    addObserve(list, {u"ПБ_АМОРТ", u"  амортизация приборов, лабораторного оборудования, грн.",
                      u"  амортизація приладів, лабораторного обладнання, грн.", nullptr, 0, -1, false, true});
    addObserve(list, {u"ПБ_ПРОЧ", u"  прочие расходы по расчету, грн.", u"  інші витрати за розрахунком, грн.", nullptr,
                      0, -1, false, true});
    // Collects money amounts, not percentages, from the three lines before it: КОМ 120, ПБ_АМОРТ
    // 50 and ПБ_ПРОЧ 30 give 200.
    addObserve(list, {u"ПБ_МТ", u"Материальные затраты и праравненые к ним, в том числе, грн.",
                      u"Матеріальні витрати і прирівняні до них, у тому числі, грн.", u"ПБ_МТ = КОМ + ПБ_АМОРТ + ПБ_ПРОЧ",
                      0, -1, true, true});
    addObserve(list, {u"ПБ_ПЛАН", u"Плановые накопления, %", u"Планові нагромадження, %", nullptr, 0, 1, false, true});
    addObserve(list, {u"ПБ_ДОР", u"  отчисления на розвитие дорог, %", u"  відрахування на розвиток доріг, %", nullptr,
                      0, 1, false, true});
    addObserve(list, {u"ПБ_ГОС", u"  отчисления в Государственный инновационный фонд,%",
                      u"  відрахування до Державного інноваційного фонду,%", nullptr, 0, 1, false, true});
    addObserve(list, {u"ПБ_РАСХ", u"Затраты, которые определяются от объема работ, в том числе, %",
                      u"Витрати, які визначаються від обсягу реалізації робіт, у тому числі, %",
                      u"ПБ_РАСХ = ПБ_ДОР + ПБ_ГОС", 0, -1, true, true});
    // Payroll percentages raise the labour cost, materials are added, then profit is applied. For
    // 10 hours at 100 with ПБ_ФОТ 22 and ПБ_ПРОЧФОТ 8 that is 1300, with ПБ_МТ 200 it is 1500, and
    // with ПБ_ПЛАН 10 it is 1650. ПБ_РАСХ is a share of the final price, hence the division: 4
    // gives 1650 / 0.96 = 1718.75. It must stay below 100, or the divisor becomes zero or
    // negative.
    addObserve(list, {u"ПБ_ДЦ", u"Договорная цена, грн.", u"Договірна ціна, грн.",
                      u"ПБ_ДЦ = (ПБ_ТРУД * ПБ_ЗП * (1 + ПБ_ФОТ/100 + ПБ_ПРОЧФОТ/100) + ПБ_МТ) * (1 + ПБ_ПЛАН/100) / (1 - "
                      u"ПБ_РАСХ/100)",
                      0, -1, true, true});
    // Closes the variant by making the contract price the document total, replacing what КОМ added
    // to ВСЕГО earlier; that amount is already in the price through ПБ_МТ. The line itself is not
    // printed.
    addObserve(list, {u"ПБ_СУМ_ЗП", u"Итого по смете , грн.", u"Разом по кошторису, грн.",
                      u"ПБ_СУМ_ЗП = ПБ_ДЦ; ВСЕГО = ПБ_СУМ_ЗП ", 0, -1, true, false});
}

// Turns a fresh line into the business-trip calculation. The entries are added to v1 and v2
// without clearing them, so it should not be run on a line that already has parameters. The number
// is only stored as printed text and does not place the line in a list.
void InitKomandirRaschetDefault(TDopZatrati &line, int number)
{
    line.NumberPrn = QString::number(number);
    line.NameForPrint[0] = QStringLiteral("затраты, связанные с коммандированием работников подрядной организации");
    line.NameForPrint[1] = QStringLiteral("витрати, пов'язані з відрядженням працівників підрядної організації");
    line.Name[0] = QStringLiteral("Командировки производственного персонала");
    line.Name[1] = QStringLiteral("Відрядження виробничого персоналу");
    line.SetNameVar(QStringLiteral("КОМ"));
    // The starting amount is zero, matching the zero inputs below, and the second statement adds
    // the line to the total.
    line.SetFormula(QStringLiteral("КОМ = 0;\nВСЕГО = ВСЕГО + КОМ;"));
    line.TypeZ = 1;

    struct Input {
        const char16_t *Var, *NameRu, *NameUa;
    };
    const Input inputs[] = {
        {u"П1", u"Количество командированых работников", u"Кількість відряджених працівників"},
        {u"П2", u"Количество дней в командировке", u"Кількість днів у відрядженні"},
        {u"П3", u"Количество дней в дороге", u"Кількість днів у  дорозі"},
        {u"П4", u"Норма суточных расходов", u"Норма добових витрат"},
        {u"П5", u"Стоимость проживания за 1 сутки", u"Вартість проживання за 1 добу"},
        {u"П6", u"Количество выездов", u"Кількість виїздів"},
        {u"П7", u"Стоимость проезда одного работника в одну сторону", u"Вартість проїзду одного працівника в один бік"},
    };
    for (const Input &in : inputs)
        line.v1.AddNew(QString::fromUtf16(in.Var), QString::fromUtf16(in.NameRu), QString::fromUtf16(in.NameUa),
                       QStringLiteral("0"));

    struct Computed {
        const char16_t *Var, *NameRu, *NameUa, *Formula;
    };
    // Days on the road get the daily allowance but no lodging, and the fare is one way, hence the
    // factor 2. For П1 2, П2 5, П3 1, П4 100, П5 300, П6 1 and П7 400, СУТОЧ is 1000, ЖИЛЬЕ 2400
    // and ПРОЕЗД 1600, so КОМ is 5000. П3 must not exceed П2, or lodging turns negative.
    const Computed computed[] = {
        {u"СУТОЧ", u"Суммарные суточные затраты", u"Сумарні добові витрати", u"П2 * П4 * П1"},
        {u"ЖИЛЬЕ", u"Суммарная стоимость проживания", u"Сумарна вартість проживання", u"(П2 - П3) * П5 * П1"},
        {u"ПРОЕЗД", u"Стоимость проезда", u"Вартість проїзду", u" П1 * П6 * П7 * 2"},
        {u"КОМ", u"Стоимость командировочных расходов", u"Вартість відрядних витрат", u"СУТОЧ + ЖИЛЬЕ + ПРОЕЗД"},
    };
    // The results are locked so that they change only through the seven inputs.
    for (const Computed &c : computed)
        line.v2.AddNew(QString::fromUtf16(c.Var), QString::fromUtf16(c.NameRu), QString::fromUtf16(c.NameUa),
                       QString::fromUtf16(c.Formula))
            .CanEdit = false;
    // Reuses the line's captions, so Name has to be set before this point. Like the closing entry
    // of СОЦ it only passes the amount on to the total, and it is hidden from screen, print and
    // editing.
    TItemParam &total =
        line.v2.AddNew(QStringLiteral("ВСЕГО"), line.Name[0], line.Name[1], QStringLiteral("ВСЕГО + КОМ"));
    total.CanEdit = false;
    total.IsPrint = false;
    total.CanShow = false;
}
