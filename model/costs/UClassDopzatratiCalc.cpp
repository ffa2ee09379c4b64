// The calculation of an additional-cost list over a variable table, and the
// predefined variables that its formulas rely on.

#include "UClassDopzatrati.h"
#include "UDopzatIziskCalc.h"

#include "Calculator.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "Util.h"

namespace {

// Null means that GetDopzatIziskCalc falls back to the built-in calculation. The pointer is not
// deleted here, so the caller must keep the object alive while it is set.
IDopzatIziskCalc *gIziskCalc = nullptr;

// The pieces of a formula text between ";"; a final empty piece is dropped.
template <typename F>
void forEachStatement(QStringView text, F &&f)
{
    qsizetype from = 0;
    // Traced on "a;;b;": f gets "a", an empty piece and "b"; then from equals the size 5, no ";"
    // is found and the loop returns without a call. An empty text gives no call at all.
    while (from <= text.size()) {
        qsizetype end = text.indexOf(QChar(';'), from);
        if (end < 0) {
            if (from < text.size())
                f(text.mid(from));
            return;
        }
        f(text.mid(from, end - from));
        from = end + 1;
    }
}

// The three texts go in through one arg() call, so a "%1" inside a formula is not taken for a
// place marker.
QString unparsedMessage(const TDopZatrati &line, QStringView statement, const QString &error)
{
    return Tr(QStringLiteral("Дополнительные затраты, строка %1: выражение \"%2\" не разобрано и пропущено: %3"))
        .arg(line.NameVar(), statement.trimmed().toString(), error.trimmed());
}

// Parametr::add for a name that is usually defined already, without
// copying it.
void define(Parametr &prm, QStringView name, double value)
{
    if (TParamElement *e = prm.Find(name)) {
        e->Value = value;
        e->MustClear = false;
    } else {
        prm.add(name.toString(), false, value);
    }
}

const QString kCalcIn = QStringLiteral("INTERNAL_TRANSPORT");
const QString kCalcOut = QStringLiteral("EXTERNAL_TRANSPORT");
const QString kTranspInPercent = QStringLiteral("ПРОЦ_ВНТ_ТР");
const QString kTranspOutPercent = QStringLiteral("ПРОЦ_ВНШ_ТР");
const QString kTranspInSum = QStringLiteral("ВНУТР_ТРАНСП_Р");

} // namespace

void SetDopzatIziskCalc(IDopzatIziskCalc *calc) { gIziskCalc = calc; }

IDopzatIziskCalc *GetDopzatIziskCalc() { return gIziskCalc ? gIziskCalc : &DopzatIziskCalcBuiltIn(); }

// An empty caption still leaves the name defined for formulas. With fewer rows than dzConstCount
// the rest would be empty entries, which InitDopzatratiNull would add under an empty name.
const TDzConst dzConst[dzConstCount] = {
    {QStringLiteral("Итого по документу"), QStringLiteral("TOTAL_ESTIMATE")},
    {QStringLiteral("Процент отчисления в ФСС"), QStringLiteral("ПРОЦ_ФСС")},
    {QStringLiteral("Сумма по сметам формы 2-П"), QStringLiteral("СУММА_2П")},
    {QStringLiteral("Сумма по сметам формы 3-П"), QStringLiteral("СУММ_3П")},
    {QStringLiteral("Сумма по сметам от СМР"), QStringLiteral("СУММА_СМР")},
    {QStringLiteral("Сумма сметы в рублях"), QStringLiteral("СМЕТА_РУБ")},
    {QStringLiteral("Индексный коэффициент"), QStringLiteral("КОЭФ")},
    {QStringLiteral("Внутренний транспорт (базис)"), QStringLiteral("ВНУТР_ТРАНСП1")},
    {QStringLiteral("Внутренний транспорт (базис)"), QStringLiteral("ВНУТР_ТРАНСП")},
    {QStringLiteral("Внутренний транспорт (базис)"), QStringLiteral("ВНУТР_ТРАНСП_Р1")},
    {QStringLiteral("Внутренний транспорт (базис)"), QStringLiteral("ВНУТР_ТРАНСП_Р")},
    {QStringLiteral("Сумма по смете"), QStringLiteral("SUM_ESTIMATE")},
    {QStringLiteral("Сумма, необлагаемая НДС"), QStringLiteral("НЕОБЛАГНДС")},
    {QStringLiteral("Заработная плата по трудовым договорам"), QStringLiteral("BASIC_SALARY")},
    {QStringLiteral("Заработная плата по гражданско-правовым договорам"), QStringLiteral("ЗП_ГРАЖД")},
    {QStringLiteral("Масса денежных ср-в на оплату превых 5 дней временной нетрудоспособности за предыдущий "
                    "отчетный период"),
     QStringLiteral("М_ФАКТ_Н5")},
    {QStringLiteral("Масса денежных ср-в связанных с оплатой помощи временной нетрудоспособности за "
                    "предыдущий отчетный период"),
     QStringLiteral("М_ФАКТ_ВН")},
    {QString(), QStringLiteral("ЗП_ФАКТ_ПП")},
    {QString(), QStringLiteral("К_ТД_ЕВ")},
    {QString(), QStringLiteral("К_ГПД_ЕВ")},
    {QString(), QStringLiteral("К_ВН_ЕВ")},
    {QStringLiteral("Сумма по экспертизе"), QStringLiteral("СУММА_ЭКСПЕРТ")},
    {QStringLiteral("Сумма по смете на обследование"), QStringLiteral("СУММА_ОБСЛЕД")},
    {QStringLiteral("Начисления по сметам формы 2-П"), QStringLiteral("СУММА_2П_ДОП")},
    {QStringLiteral("Начисления по сметам формы 3-П"), QStringLiteral("СУММА_3П_ДОП")},
    {QString(), QStringLiteral("СУММА_ОБСЛЕД_ЗП")},
    {QString(), QStringLiteral("СУММА_ОБСЛЕД_ЗП_ОСН")},
    {QString(), QStringLiteral("СУММА_АВТО")},
};

// Zeroes the predefined names, so it belongs before real values are stored. A dzConst name goes in
// plain and as DzName turns it, both also with each suffix: 3 suffixes would make 2 * (1 + 3) = 8
// additions per row. Regional survey names get the two forms without suffixes.
void InitDopzatratiNull(Parametr &prm)
{
    for (const TDzConst &c : dzConst) {
        for (const QString &name : {c.Name, DzName(c.Name)}) {
            prm.add(name, false, 0);
            for (const QString &suffix : dzNameSuf)
                prm.add(name + suffix, false, 0);
        }
    }
    for (const QString &name : ArrIziskRegionVars) {
        prm.add(name, false, 0);
        prm.add(DzName(name), false, 0);
    }
}

QStringList TCollDopZatrati::CalcErrors() const
{
    QStringList all;
    for (const auto &line : FItem)
        all += line->FCalcErrors;
    return all;
}

// Runs the lines in list order over one shared table: each stores its results in prm, where later
// formulas read them, so reordering the list can change results. In estimate mode only lines
// marked IsLocSmt take part.
void TCollDopZatrati::Calc(Parametr &prm, bool estimateMode, uint8_t docDigits)
{
    Leksema tokens; // one parser for the whole run
    for (const auto &ptr : FItem) {
        TDopZatrati &line = *ptr;
        QStringList earlier;
        // The swap empties the line's error list and keeps the old messages for the comparison
        // below. A message that is absent in one run and returns in a later one is logged again.
        earlier.swap(line.FCalcErrors);
        // Results are zeroed before the test that may skip the line, so a line switched off shows
        // zero and not its former sum. Its names in prm are not touched here.
        for (TDopZatratiSuf &suf : line.FItem)
            suf.Value = 0;
        line.Value = 0;
        line.FormulaDig.clear();
        if (!line.IsCalc || (estimateMode && !line.IsLocSmt))
            continue;
        if (line.TypeZ == 0)
            CalcFormulaLine(line, prm, docDigits, tokens);
        else
            CalcRaschetLine(line, prm, docDigits, tokens);
        // A failure is logged once, not at every recalculation that meets it.
        for (const QString &message : line.FCalcErrors)
            if (!earlier.contains(message))
                LogFile->Write(message);
    }
}

// Evaluates the v1 parameters, then the statements of the formula text in order. With own name A
// and an included suffix _X, "A = 100; A_X = 20;" gives line.Value 120, while prm holds A = 100
// and A_X = 20.
void TCollDopZatrati::CalcFormulaLine(TDopZatrati &line, Parametr &prm, uint8_t docDigits, Leksema &tokens)
{
    for (int i = 0; i < line.v1.Count(); ++i) {
        TItemParam &p = *line.v1.GetItemPrm(i);
        const bool ok = p.CalcExpress(prm, p.Decimals(docDigits), tokens);
        // A parameter that fails still gets its name, with 0, so the formula below does not read a
        // value left from an earlier run.
        prm.add(p.FVarName, false, ok ? p.Summa : 0);
    }

    const int digits = line.GetDigCount();
    const QString &own = line.FNameVar;
    const QString formula = line.GetFormulaEx();
    QString error;
    forEachStatement(formula, [&](QStringView statement) {
        if (statement.trimmed().startsWith(dzCommentMark))
            return;
        const qsizetype eq = statement.indexOf(QChar('='));
        // Without "=" the value goes under the empty name, which no formula
        // can read.
        const QStringView nameView = eq < 0 ? QStringView() : statement.left(eq).trimmed();
        const QStringView expression = eq < 0 ? statement : statement.mid(eq + 1);
        tokens.BuildLeksem(expression.toString(), prm, error, false);
        if (!error.isEmpty()) {
            // The failed statement defines nothing: its name keeps the value it had, and the
            // following statements still run.
            line.FCalcErrors.append(unparsedMessage(line, statement, error));
            return;
        }
        double v = CalculateV(tokens, prm, digits);
        if (nameView == own) {
            // Rounding comes before define, so the table gets the rounded number too. This branch
            // assigns Value while suffix statements add to it, so only suffixes that follow it
            // count in the sum.
            v = RoundF(digits, v);
            line.Value = v;
            if (tokens.Count() > 2)
                line.FormulaDig = tokens.AsStringFull(&prm, 4);
        } else if (!own.isEmpty() && nameView.startsWith(own)) {
            // The test for an empty own name matters: every text starts with an empty one, so all
            // names would count as suffixed.
            const QStringView suffix = nameView.mid(own.size());
            for (TDopZatratiSuf &suf : line.FItem) {
                if (suffix != suf.NameVar)
                    continue;
                v = RoundF(digits, v);
                suf.Value = v;
                line.FormulaDig += QChar('#') + tokens.AsStringFull(&prm, 4);
                if (suf.IsIncludeInCalc)
                    line.Value += v;
                break;
            }
        }
        // Names other than the own one and its listed suffixes serve as intermediates and are
        // stored as CalculateV returned them, without RoundF.
        define(prm, nameView, v);
        if (nameView == dzTotalLineVar)
            define(prm, dzTotalVar, v);
    });
}

// Works in stages that build on each other: v1 values go to the table, the survey calculation runs
// on it, the auxiliary variables are added, and only then are the v2 rows evaluated, each able to
// use the rows before it.
void TCollDopZatrati::CalcRaschetLine(TDopZatrati &line, Parametr &prm, uint8_t docDigits, Leksema &tokens)
{
    line.Koeff.SetKoefToDopzat(&line);
    for (int i = 0; i < line.v1.Count(); ++i) {
        TItemParam &p = *line.v1.GetItemPrm(i);
        const bool ok = p.CalcExpress(prm, p.Decimals(docDigits), tokens);
        prm.add(p.FVarName, false, ok && line.IsCalc ? p.Summa : 0);
    }
    GetDopzatIziskCalc()->IziskRaschetCalc(line, prm);
    line.Koeff.SetKoefFormula(&line);

    for (int lang = 0; lang < 2; ++lang) {
        line.NameRaschObosnov_Kt[lang] = line.NameRaschObosnov[lang];
        line.NameRaschObosnov_KtFullName[lang] = line.NameRaschObosnov[lang];
        if (line.Koeff.GetCount() == 0)
            continue;
        const TCollKoefDopzat &k = line.Koeff;
        const QString shortList =
            k.GetListKoef(k.vzColl, lang, true, true, false, true, 0, false, KoeffListOwnerKind);
        if (shortList.isEmpty())
            continue;
        const QString fullList = k.GetListKoef(k.vzColl, lang, true, true, true, true, 0, false, KoeffListOwnerKind);
        line.NameRaschObosnov_Kt[lang] = line.NameRaschObosnov[lang] + QChar('\n') + shortList;
        line.NameRaschObosnov_KtFullName[lang] = line.NameRaschObosnov[lang] + QChar('\n') + fullList;
    }

    CalcIziskAuxVars(line, prm);

    const int digits = line.GetDigCount();
    QString error;
    for (int i = 0; i < line.v2.Count(); ++i) {
        TItemParam &p = *line.v2.GetItemPrm(i);
        const bool own = p.FVarName == line.FNameVar;
        tokens.BuildLeksem(p.FFormula, prm, error, true);
        if (error.isEmpty()) {
            double v = CalculateV(tokens, prm, 0);
            // A row switched off is still stored, as 0, so that rows after it can name it.
            if (!p.FIsCalc)
                v = 0;
            v = RoundF(own ? digits : p.Decimals(docDigits), v);
            prm.add(p.FVarName.trimmed(), false, v);
            p.Summa = v;
            if (tokens.Count() > 2)
                p.FormulaDig = tokens.AsStringFull(&prm, 4);
        } else {
            // Its name keeps the value it had; the user learns why.
            line.FCalcErrors.append(unparsedMessage(line, p.FVarName.trimmed() + QStringLiteral(" = ") + p.FFormula, error));
        }
        if (own)
            line.FormulaDig = p.FormulaDig;
    }
    // The value is read back from the table, so it is whatever was last stored under the line's
    // name, normally by the v2 row of that name.
    prm.get(line.FNameVar, line.Value);
}

// Adds the variables that only certain survey lines need, chosen by the line's name. For the
// transport lines that is a percentage which the survey calculation derives from the whole list.
void TCollDopZatrati::CalcIziskAuxVars(const TDopZatrati &line, Parametr &prm)
{
    const QString &name = line.FNameVar;
    for (TVidIzisk group : {viEngGeol, viEngGeodez}) {
        const QString &suffix = dzNameSufIzsk[group];
        if (!name.endsWith(suffix))
            continue;
        const bool noTranspIn = GetIndexByNameVar(kCalcIn + suffix) < 0;
        if (name == kCalcIn + suffix) {
            prm.add(kTranspInPercent, false, GetDopzatIziskCalc()->GetTranspInProcent(*this, group));
        } else if (name == kCalcOut + suffix) {
            // The list has no internal transport line for this group, so the name is given 0 to
            // keep it readable in formulas.
            if (noTranspIn)
                prm.add(kCalcIn + suffix, false, 0);
            prm.add(kTranspOutPercent, false, GetDopzatIziskCalc()->GetTranspOutProcent(*this, group));
        } else if (name == QStringLiteral("ORG_IZSK") + suffix || name == QStringLiteral("LIQUIDAT_IZSK") + suffix) {
            if (noTranspIn)
                prm.add(kTranspInSum + suffix, false, 0);
            GetDopzatIziskCalc()->GetOrgLikvIziskParams(*this, prm);
        }
        return;
    }
    if (name == QStringLiteral("ГЕОЛОТЧЕТ"))
        GetDopzatIziskCalc()->GetGeolOtchet(*this, prm);
    else if (name == QStringLiteral("ГЕОДЕЗОТЧЕТ"))
        GetDopzatIziskCalc()->GetGeodezOtchet(*this, prm);
}
