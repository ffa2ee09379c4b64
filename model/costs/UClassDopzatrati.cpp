// Additional-cost lines, their parameters and stored forms, and the renaming
// of formula identifiers.

#include "UClassDopzatrati.h"

#include "Calculator.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "Util.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

#include <QFileInfo>
#include <QHash>

namespace {

// Ends a word of a formula for TranslFormula.
bool isTranslDelimiter(QChar c)
{
    // Besides the operator characters, a line break, semicolon or equals sign ends a word, so
    // names on both sides of an assignment are looked up separately.
    switch (c.unicode()) {
    case u'\n': case u'\r': case u';': case u'=':
        return true;
    default:
        return MnoZhestvoOper.contains(c);
    }
}

// A Cyrillic letter of the code page (bytes 192-255: А..я).
bool isCyrillicLetter1251(QChar c)
{
    unsigned char b;
    // b has no value until Win1251Byte succeeds, so the call must stand first. Ё (168) and І (178)
    // lie below 192 and do not count as letters here.
    return Win1251Byte(c, b) && b >= 192;
}

bool isLatinLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// A character of a variable name: digits, Latin letters, "_", А..я.
bool isNameChar(QChar c)
{
    // A full stop is not a name character here; callers that accept per-kind suffixes test for it
    // themselves.
    return (c >= QChar('0') && c <= QChar('9')) || isLatinLetter(c) || c == QChar('_') || isCyrillicLetter1251(c);
}

// The text of the language, else (blank after trimming) of the other one;
// empty for another language value.
QString withFallback(const QString (&texts)[2], int lang)
{
    if (lang != 0 && lang != 1)
        return QString();
    // The chosen text is returned untrimmed. With both texts blank the result is the other
    // language's blank one.
    return texts[lang].trimmed().isEmpty() ? texts[1 - lang] : texts[lang];
}

// Pattern for numbers written into formulas: at least one digit before the point and up to five
// after it, so finer values lose precision there.
const QString kFmtValue = QStringLiteral("#0.#####");

// Marks the generated coefficient parameters: SetKoefToDopzat deletes each input parameter whose
// name starts with it, and the stripping below recognises a factor by it.
const QString kKoefPrefix = QStringLiteral("К_");

// The expression without the coefficient factors that an earlier
// calculation applied: "(" + base + ")" followed by " * К_1 * К_2 ..." gives
// the base, again and again (a document damaged by an earlier version may
// hold several layers). Any other expression comes back as it is.
QString withoutKoefFactors(QString expression)
{
    // Each round of the outer loop removes one layer. ((A) * К_1) * К_1 * К_2 loses its last two
    // factors and the bracket, leaving (A) * К_1, and the next round leaves A.
    const QString sign = QStringLiteral(" * ") + kKoefPrefix;
    for (;;) {
        qsizetype end = expression.size();
        // Factors from the end: " * К_" and digits.
        for (;;) {
            qsizetype digits = end;
            while (digits > 0 && expression[digits - 1].isDigit())
                --digits;
            // No digits at the end, or digits not preceded by the sign and prefix, means that the
            // last factor has been passed.
            if (digits == end || digits < sign.size() ||
                QStringView(expression).mid(digits - sign.size(), sign.size()) != sign)
                break;
            end = digits - sign.size();
        }
        // Nothing is stripped unless at least one factor was found and the text before it starts
        // and ends with round brackets.
        if (end == expression.size() || end < 2 || expression[0] != QChar('(') || expression[end - 1] != QChar(')'))
            return expression;
        // The bracket that opens the text must close right before the factors.
        int depth = 0;
        // In (A) + (B) * К_1 the depth falls to 0 after A, before the last bracket, so the outer
        // characters are no pair and the text stays whole.
        for (qsizetype i = 0; i < end - 1; ++i) {
            depth += expression[i] == QChar('(') ? 1 : expression[i] == QChar(')') ? -1 : 0;
            if (depth == 0)
                return expression;
        }
        expression = expression.mid(1, end - 2);
    }
}

QString readError()
{
    return Tr(QStringLiteral("Ошибка при чтении структуры дополнительных затрат.")) + QChar('\n') +
           Tr(QStringLiteral("Возможно не все данные будут загружены"));
}

QString varAccessError(const QString &separator, const QString &name)
{
    // The separator is part of the text handed to Tr, so each separator in use makes a separate
    // text to translate.
    return Tr(QStringLiteral("Ошибка при обращении к переменной") + separator) + name;
}

// Texts of the printable names of survey lines, by language.
const QString kPrnTexts[2][6] = {
    {QStringLiteral("Расстояние: "),
     QStringLiteral("Стоимость работ, выполняемых в полевых условиях (базис), руб.: "),
     QStringLiteral("Продолжительность изыск.: "), QStringLiteral("Сумма (геология), руб.: "),
     QStringLiteral("Сумма  (геодезия), руб.: "), QStringLiteral("Расчет:")},
    {QStringLiteral("Відстань: "),
     QStringLiteral("Вартість робіт, які виконуються в польових умовах (базис), крб.: "),
     QStringLiteral("Тривалість вишук.: "), QStringLiteral("Сума (геологія), крб.: "),
     QStringLiteral("Сума  (геодезія), крб.: "), QStringLiteral("Розрахунок:")},
};
// The second index follows the order of the suffixes ГЛ, ГД, ГФ in getNamePrintable.
const QString kPrnIzysk[2][3] = {
    {QStringLiteral("геология"), QStringLiteral("геодезия"), QStringLiteral("геофизика")},
    {QStringLiteral("геологія"), QStringLiteral("геодезія"), QStringLiteral("геофізика")},
};
const QString kPrnMonth[2] = {QStringLiteral("мес."), QStringLiteral("міс.")};

// The five texts that open property 1 of a line and of a parameter:
// captions, variable name, formula and its calculation with numbers.
void writeHead(TStream &p, const QString (&name)[2], const QString &var, const QString &formula,
               const QString &formulaDig)
{
    // Changing the order or number of these texts means changing readHead in step, as nothing in
    // the stream marks them singly.
    for (const QString *s : {&name[0], &name[1], &var, &formula, &formulaDig})
        StrToStream(p, *s);
}

// Reads those texts; the variable name and the formula are handed out for
// the owner's setters, which rename them.
void readHead(TStream &p, QString (&name)[2], QString &var, QString &formula, QString &formulaDig)
{
    for (QString *s : {&name[0], &name[1], &var, &formula, &formulaDig})
        StrFromStream(p, *s);
}

} // namespace

// ---------------------------------------------------------------------------
// Renaming

QString TranslFormula(const QString &text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Delimiters are copied unchanged, so only names differ in the result: НДС=1; becomes
        // VAT=1; because the 1 does not start like a name.
        if (isTranslDelimiter(text[i])) {
            result += text[i++];
            continue;
        }
        // The character at i is no delimiter, so the word has at least one character and front()
        // is valid.
        qsizetype j = i;
        while (j < n && !isTranslDelimiter(text[j]))
            ++j;
        const QString word = text.mid(i, j - i);
        const QChar first = word.front();
        if (isLatinLetter(first) || first == QChar('_') || isCyrillicLetter1251(first))
            result += DzName(word);
        else
            result += word;
        i = j;
    }
    return result;
}

QString RenameVarInFormula(const QString &formula, const QString &oldName, const QString &newName)
{
    // An empty name would be found at the same position again and again, and the loop would never
    // end.
    if (oldName.isEmpty())
        return formula;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = formula.indexOf(oldName, from);
        if (p < 0) {
            result += QStringView(formula).mid(from);
            return result;
        }
        const qsizetype end = p + oldName.size();
        // A name continues through "." on its left (per-kind variables such
        // as X.ПР belong to X); on its right "." starts a per-kind suffix,
        // which follows the renamed variable.
        const bool endsWord = end >= formula.size() || !isNameChar(formula[end]);
        // Renaming X to Y turns X.ПР + X1 + A.X into Y.ПР + X1 + A.X: X1 runs on to the right, and
        // A.X is another name by its left side.
        const bool startsWord = p == 0 || !(isNameChar(formula[p - 1]) || formula[p - 1] == QChar('.'));
        result += QStringView(formula).mid(from, p - from);
        result += endsWord && startsWord ? newName : oldName;
        // The search goes on behind the match, so a new name that contains the old one is not
        // renamed again.
        from = end;
    }
}

bool IsCommentLine(const QString &text, const QString &mark)
{
    // Only the text is trimmed; the mark has to come without leading blanks to match.
    return text.trimmed().startsWith(mark);
}

// ---------------------------------------------------------------------------
// TDopZatratiSuf

void TDopZatratiSuf::Clear(TVidZatrat k)
{
    // A kind past the range takes the texts of index 0 instead of reading beyond the suffix
    // tables.
    const int i = k < VidZatratCount ? k : 0;
    NameVar = dzNameSuf[i];
    Hint = dzHintSuf[i];
    Value = 0;
    IsIncludeInCalc = true;
}

// ---------------------------------------------------------------------------
// TItemParam

void TItemParam::SetVarName(const QString &name) { FVarName = DzName(name); }

// Formulas are stored with translated names, so a comparison with FFormula has to use the stored
// form, not the text passed in.
void TItemParam::SetFormula(const QString &formula) { FFormula = TranslFormula(formula); }

// Two values of DigCount are markers, not counts: one stands for 8 decimals, the other for those
// of the document.
int TItemParam::Decimals(int docDigits) const
{
    if (DigCount == DigCountDefault)
        return 8;
    if (DigCount == DigCountOfList)
        return docDigits;
    return DigCount;
}

bool TItemParam::CalcExpress(Parametr &prm, int rounding)
{
    Leksema tokens;
    return CalcExpress(prm, rounding, tokens);
}

// Results are reset first, so a parameter that is blank, switched off or fails to parse leaves 0
// and no calculation text. FormulaDig comes from the same tokens as the value.
bool TItemParam::CalcExpress(Parametr &prm, int rounding, Leksema &tokens)
{
    FormulaDig.clear();
    Summa = 0;
    if (FVarName.trimmed().isEmpty() || FFormula.trimmed().isEmpty() || !FIsCalc)
        return false;
    QString error;
    tokens.BuildLeksem(FFormula, prm, error, false);
    if (!error.isEmpty())
        return false;
    Summa = CalculateV(tokens, prm, rounding);
    FormulaDig = tokens.AsString(&prm);
    return true;
}

void TItemParam::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    writeHead(p, Name, FVarName, FFormula, FormulaDig);
    p.WriteDouble(Summa);
    p.WriteBool(IsPrint);
    p.WriteBool(FIsCalc);
    w.Put(1);
    p.WriteBool(CanEdit);
    p.WriteBool(CanShow);
    w.Put(2);
    p.WriteBool(CanShowFormula);
    p.WriteBool(CanCalcOdin);
    w.Put(3);
    // Properties 4 and 5 carry CanCalcOdin as a second byte: the stored
    // form has always had it there.
    p.WriteBool(IsAddKoef);
    p.WriteBool(CanCalcOdin);
    w.Put(4);
    p.WriteBool(IsAddKoefDz);
    p.WriteBool(CanCalcOdin);
    w.Put(5);
    w.PutByte(6, DigCount);
    w.PutBool(7, IsDefVal);
    w.End();
}

// Nothing is reset here: an absent property keeps the field's current value. TParamList therefore
// loads each entry into a new parameter.
void TItemParam::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1: {
            QString var, formula;
            readHead(p, Name, var, formula, FormulaDig);
            // The setters translate the names, so formulas saved with older names come in with the
            // current ones.
            SetVarName(var);
            SetFormula(formula);
            Summa = p.ReadDouble();
            IsPrint = p.ReadBool();
            FIsCalc = p.ReadBool();
            break;
        }
        case 2:
            CanEdit = p.ReadBool();
            CanShow = p.ReadBool();
            break;
        case 3:
            CanShowFormula = p.ReadBool();
            CanCalcOdin = p.ReadBool();
            break;
        case 4:
            // The second byte of this property, and of property 5, is left unread; the next
            // GetPropertyS brings a new payload.
            IsAddKoef = p.ReadBool();
            break;
        case 5:
            IsAddKoefDz = p.ReadBool();
            break;
        case 6:
            DigCount = p.ReadByte();
            break;
        case 7:
            IsDefVal = p.ReadBool();
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// TParamList

TItemParam *TParamList::GetItemPrm(int index) const
{
    // The index -1 of a failed search gives null, so this call can wrap an index search directly
    // and only the pointer needs testing.
    return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)].get() : nullptr;
}

int TParamList::Add(std::unique_ptr<TItemParam> item)
{
    FItems.push_back(std::move(item));
    return Count() - 1;
}

int TParamList::Insert(int index, std::unique_ptr<TItemParam> item)
{
    // An index outside the list, Count() included, appends; the return value is the place actually
    // taken.
    if (index < 0 || index >= Count())
        return Add(std::move(item));
    FItems.insert(FItems.begin() + index, std::move(item));
    return index;
}

TItemParam &TParamList::AddNew(const QString &varName, const QString &nameRu, const QString &nameUa,
                               const QString &formula)
{
    auto p = std::make_unique<TItemParam>();
    p->SetVarName(varName);
    p->Name[0] = nameRu;
    p->Name[1] = nameUa;
    p->SetFormula(formula);
    // The list stores pointers to the parameters, so this reference survives later growth of the
    // list and ends with the parameter's deletion.
    TItemParam &ref = *p;
    Add(std::move(p));
    return ref;
}

void TParamList::Delete(int index)
{
    // An index out of range, such as the -1 of a failed search, is ignored; AddKoef relies on
    // that.
    if (index >= 0 && index < Count())
        FItems.erase(FItems.begin() + index);
}

void TParamList::SaveToStream(TStream &stream) const
{
    stream.WriteInt32(Count());
    for (const auto &p : FItems)
        p->SaveToStream(stream);
}

void TParamList::LoadFromStream(TStream &stream)
{
    if (stream.Remaining() <= 0)
        return;
    // Entries are added to those already present, so a reload needs a cleared list. A negative
    // count loads nothing.
    const int32_t count = stream.ReadInt32();
    for (int32_t i = 0; i < count; ++i) {
        auto p = std::make_unique<TItemParam>();
        p->LoadFromStream(stream);
        Add(std::move(p));
    }
}

// ---------------------------------------------------------------------------
// TRaschetObosnov

void TRaschetObosnov::Clear()
{
    tpBase = -1;
    ObosnovFull.clear();
}

void TRaschetObosnov::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    // Both fields share property 1, in the order the loader reads them.
    w.Payload().WriteInt32(tpBase);
    StrToStream(w.Payload(), ObosnovFull);
    w.Put(1);
    w.End();
}

void TRaschetObosnov::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code == 1) {
            tpBase = p.ReadInt32();
            StrFromStream(p, ObosnovFull);
        }
    }
}

// ---------------------------------------------------------------------------
// Names

QString DzName(const QString &name)
{
    // Checked once, at the first name the cost model assigns.
    static const bool catalogueChecked = CheckDzCatalogue();
    // The static exists for the single check it triggers; its result does not affect the lookup,
    // as the built-in names work without a catalogue.
    Q_UNUSED(catalogueChecked);
    // Looked up before the catalogue, so these names translate the same way whatever it holds.
    static const QHash<QString, QString> builtIn = {
        {QStringLiteral("ВСЕГО"), dzTotalVar},
        {dzTotalLineVarOld, dzTotalLineVar},
        {QStringLiteral("НДС"), dzVatVar},
        {QStringLiteral("НЕОБЛАГНДС"), dzExclusVatVar},
    };
    if (const auto it = builtIn.constFind(name); it != builtIn.constEnd())
        return it.value();
    return TrDomain(DomainDz, name);
}

bool CheckDzCatalogue()
{
    const QString file = CatalogueFile(DomainDz);
    // A missing catalogue is logged and reported by the result, not thrown, so the caller can go
    // on.
    if (QFileInfo::exists(file))
        return true;
    LogFile->Write(Tr(QStringLiteral("Каталог имен переменных \"%1\" не найден: %2; имена переменных дополнительных "
                                     "затрат не переводятся, кроме встроенных"))
                       .arg(DomainDz, file));
    return false;
}

// ---------------------------------------------------------------------------
// TCollKoefDopzat

QString TCollKoefDopzat::FactorText() const
{
    // Numbers run from 1 to the count: two coefficients give " * К_1 * К_2", none gives an empty
    // text.
    QString factor;
    for (int n = 1; n <= GetCount(); ++n)
        factor += QStringLiteral(" * ") + kKoefPrefix + QString::number(n);
    return factor;
}

void TCollKoefDopzat::SetKoefToDopzat(TDopZatrati *d, QString *text) const
{
    if (text)
        text->clear();
    if (!d)
        return;
    // Runs backwards because deleting an entry shifts those after it. Old coefficient parameters
    // must go first, or the new ones would stand beside duplicates.
    for (int i = d->v1.Count() - 1; i >= 0; --i)
        if (d->v1.GetItemPrm(i)->VarName().startsWith(kKoefPrefix))
            d->v1.Delete(i);
    for (int n = 1; n <= GetCount(); ++n) {
        const TKoefficent *k = GetItem(n - 1);
        auto caption = [k](int lang) {
            return k->NameLang(lang) + QStringLiteral(" ( ") + k->get_NamePrnI(lang) + QStringLiteral(" ) ");
        };
        // The number matches the one FactorText uses, so the factor К_n in a formula refers to the
        // n-th coefficient here.
        TItemParam &p = d->v1.AddNew(kKoefPrefix + QString::number(n), caption(0), caption(1),
                                     FormatFloat(kFmtValue, k->get_Value()));
        p.CanEdit = false;
    }
}

// Takes the formula of the parameter named like the line and hands the new one to
// SetFormulaItemParam. With two coefficients A + B becomes (A + B) * К_1 * К_2; after one is
// removed, the next run gives (A + B) * К_1. A line without such a parameter, or with TypeZ other
// than 1, keeps its formulas.
void TCollKoefDopzat::SetKoefFormula(TDopZatrati *d, QString *text) const
{
    if (text)
        text->clear();
    if (!d)
        return;
    QString expression;
    if (!d->GetFormulaItemParam(d->FNameVar, expression))
        return;
    const QString factor = FactorText();
    // Each calculation applies the factors again, to the expression without
    // those of the last one: coefficients may have been removed, added or
    // renumbered since.
    expression = withoutKoefFactors(expression);
    if (!expression.isEmpty() && !factor.isEmpty())
        expression = QChar('(') + expression + QChar(')') + factor;
    d->SetFormulaItemParam(d->FNameVar, expression, factor);
    // SetFormulaItemParam leaves these parameters alone when the factor text is empty, so they are
    // stripped here.
    if (factor.isEmpty()) {
        // The last coefficient went: no parameter keeps a factor of it.
        for (int i = 0; i < d->v2.Count(); ++i) {
            TItemParam *p = d->v2.GetItemPrm(i);
            if (p->IsAddKoef)
                p->SetFormula(withoutKoefFactors(p->FFormula));
        }
    }
}

// ---------------------------------------------------------------------------
// TDopZatrati

TDopZatrati::TDopZatrati()
{
    for (int k = 0; k < VidZatratCount; ++k)
        FItem[k].Clear(static_cast<TVidZatrat>(k));
    Koeff.Parent = this;
}

TDopZatrati::~TDopZatrati() = default;

// FDigCount, fl_Specific, FDescrPrintable and DzVer are not touched, so LoadFromStream keeps their
// former values where the stream does not bring them.
void TDopZatrati::Clear()
{
    NumberPrn = QStringLiteral("1");
    for (int l = 0; l < 2; ++l) {
        NameForPrint[l].clear();
        NameRaschObosnov[l].clear();
        NameRaschObosnov_Kt[l].clear();
        NameRaschObosnov_KtFullName[l].clear();
        Name[l].clear();
        NamePrim[l].clear();
    }
    FNameVar.clear();
    FFormula.clear();
    fl_Autosum = false;
    SetDefVal(0);
    Value = 0;
    FormulaDig.clear();
    IsCalc = true;
    IsLocSmt = false;
    IsPrint = true;
    AlignLeft = true;
    AlignRight = false;
    FormatBold = false;
    TypeZ = 0;
    KindDZ = 0;
    Kind = kdMoney;
    TypeWizard = 2;
    Level = 10;
    Num = -1;
    for (int k = 0; k < VidZatratCount; ++k)
        FItem[k].Clear(static_cast<TVidZatrat>(k));
    v1.Clear();
    v2.Clear();
    Koeff.Clear();
    Obosnov.Clear();
    FCalcErrors.clear();
}

void TDopZatrati::Assign(const TDopZatrati &source)
{
    // The source is saved in full before this line changes, so assigning a line to itself works
    // too. Only streamed fields travel: the printable description, the _Kt names and the
    // calculation errors are not copied.
    TMemoryStream s;
    source.SaveToStream(s);
    // Writing left the position at the end, and reading has to start from the first byte.
    s.Rewind();
    LoadFromStream(s);
}

TDopZatrati &TDopZatrati::AssignEx(const TDopZatrati &source)
{
    Assign(source);
    return *this;
}

void TDopZatrati::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    writeHead(p, Name, FNameVar, FFormula, FormulaDig);
    p.WriteDouble(Value);
    // The six flags follow the text block and Value without tags, so the loader has to read them
    // in this order.
    for (bool b : {IsCalc, IsLocSmt, IsPrint, AlignLeft, AlignRight, FormatBold})
        p.WriteBool(b);
    w.Put(1);
    p.WriteByte(TypeZ);
    // Both lists are nested in property 2, v1 first; each brings its own count, which lets the
    // loader find where v2 begins.
    v1.SaveToStream(p);
    v2.SaveToStream(p);
    w.Put(2);
    w.PutInt32(3, KindDZ);
    p.WriteDouble(FDefVal);
    p.WriteBool(fl_Autosum);
    p.WriteBool(fl_Specific);
    w.Put(4);
    for (const QString *s : {&NumberPrn, &NameForPrint[0], &NameForPrint[1]})
        StrToStream(p, *s);
    w.Put(5);
    p.WriteInt32(TypeWizard);
    p.WriteInt32(Level);
    p.WriteInt32(Num);
    w.Put(6);
    StrToStream(p, NameRaschObosnov[0]);
    StrToStream(p, NameRaschObosnov[1]);
    w.Put(7);
    w.PutByte(8, FDigCount);
    Koeff.SaveToStream(p);
    w.Put(9);
    Obosnov.SaveToStream(p);
    w.Put(10);
    StrToStream(p, NamePrim[0]);
    StrToStream(p, NamePrim[1]);
    w.Put(11);
    w.PutByte(12, Kind);
    w.PutInt32(13, DzVer);
    w.End();
}

void TDopZatrati::LoadFromStream(TStream &stream)
{
    Clear();
    KindDZ = -1; // marks a stream without property 3
    // A std::exception raised while reading becomes one error type with a translated text;
    // properties read before it stay in the line.
    try {
        TMemoryStream p;
        for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
            switch (code) {
            case 1: {
                QString var, formula;
                readHead(p, Name, var, formula, FormulaDig);
                SetNameVar(var);
                SetFormula(formula);
                Value = p.ReadDouble();
                for (bool *b : {&IsCalc, &IsLocSmt, &IsPrint, &AlignLeft, &AlignRight, &FormatBold})
                    *b = p.ReadBool();
                break;
            }
            case 2:
                TypeZ = p.ReadByte();
                v1.LoadFromStream(p);
                v2.LoadFromStream(p);
                break;
            case 3:
                KindDZ = p.ReadInt32();
                break;
            case 4:
                // Written straight to the field: SetDefVal would also rewrite the default
                // parameter in v1, which property 2 has already restored.
                FDefVal = p.ReadDouble();
                fl_Autosum = p.ReadBool();
                fl_Specific = p.ReadBool();
                break;
            case 5:
                StrFromStream(p, NumberPrn);
                StrFromStream(p, NameForPrint[0]);
                StrFromStream(p, NameForPrint[1]);
                break;
            case 6:
                TypeWizard = p.ReadInt32();
                Level = p.ReadInt32();
                Num = p.ReadInt32();
                break;
            case 7:
                StrFromStream(p, NameRaschObosnov[0]);
                StrFromStream(p, NameRaschObosnov[1]);
                break;
            case 8:
                FDigCount = p.ReadByte();
                break;
            case 9:
                Koeff.LoadFromStream(p);
                break;
            case 10:
                Obosnov.LoadFromStream(p);
                break;
            case 11:
                StrFromStream(p, NamePrim[0]);
                StrFromStream(p, NamePrim[1]);
                break;
            case 12:
                Kind = static_cast<TKindDopzatrat>(p.ReadByte());
                break;
            case 13:
                DzVer = p.ReadInt32();
                break;
            default:
                break;
            }
        }
    } catch (const std::exception &) {
        throw EDopZatratiRead(readError());
    }
    // A stream lacking property 3 gets its kind from the variable name: 1 for the total line under
    // its old or new name, otherwise 0.
    if (KindDZ == -1)
        KindDZ = FNameVar == dzTotalLineVarOld || FNameVar == dzTotalLineVar ? 1 : 0;
}

void TDopZatrati::SetNameVar(const QString &name) { FNameVar = DzName(name); }

void TDopZatrati::SetFormula(const QString &formula) { FFormula = TranslFormula(formula); }

QString TDopZatrati::GetNameByLang(int lang) const { return withFallback(Name, lang); }

QString TDopZatrati::GetDescrPrintable(int lang) const { return withFallback(FDescrPrintable, lang); }

void TDopZatrati::SetDescrPrintable(int lang, const QString &text)
{
    if (lang == 0 || lang == 1)
        FDescrPrintable[lang] = text;
}

uint8_t TDopZatrati::GetDigCount() const
{
    // Without a parent the marker itself is returned, so callers of an unattached line have to
    // expect it.
    if (FDigCount == DigCountOfList && Parent)
        return Parent->DigCount();
    return FDigCount;
}

double TDopZatrati::GetDefVal() const
{
    for (int i = 0; i < v1.Count(); ++i) {
        const TItemParam *p = v1.GetItemPrm(i);
        double v;
        // A default parameter whose formula does not convert to a number is passed over, and
        // FDefVal answers if no other one does.
        if (p->IsDefVal && ConvertFloatStr3(p->FFormula, v))
            return v;
    }
    return FDefVal;
}

void TDopZatrati::SetDefVal(double value)
{
    FDefVal = value;
    for (int i = 0; i < v1.Count(); ++i) {
        TItemParam *p = v1.GetItemPrm(i);
        // Only the first default parameter is updated, while FDefVal takes the value in either
        // case.
        if (p->IsDefVal) {
            p->SetFormula(FloatToStr(value));
            return;
        }
    }
}

// Builds the text to evaluate: default value, formula, then the addition to the total. X with
// default 5, the formula X = X * 2 and fl_Autosum give X = 5;X = X * 2;TOTAL_ESTIMATE =
// TOTAL_ESTIMATE + X; in one string. The default has to come first so that the formula can use or
// replace it.
QString TDopZatrati::GetFormulaEx() const
{
    QString text;
    const double def = GetDefVal();
    if (def != 0)
        text = FNameVar + QStringLiteral(" = ") + FormatFloat(kFmtValue, def) + QChar(';');
    text += FFormula;
    if (text.trimmed().isEmpty())
        text = FNameVar + QStringLiteral(" = 0;");
    if (fl_Autosum) {
        // Tested on FFormula alone, since the parts added above already end with a semicolon.
        const QString f = FFormula.trimmed();
        if (!f.isEmpty() && f.back() != QChar(';'))
            text += QChar(';');
        text += QStringLiteral("TOTAL_ESTIMATE = TOTAL_ESTIMATE + ") + FNameVar + QChar(';');
    }
    return text;
}

// Changes the formula only. FNameVar serves as the old name, so it must still hold that name when
// this runs and be set afterwards.
void TDopZatrati::Rename(const QString &newName) { SetFormula(RenameVarInFormula(FFormula, FNameVar, newName)); }

// Exact match, first hit. Stored names have passed through DzName, so varName has to be in the
// translated form.
int TDopZatrati::GetV1ItemIndex(const QString &varName) const
{
    for (int i = 0; i < v1.Count(); ++i)
        if (v1.GetItemPrm(i)->VarName() == varName)
            return i;
    return -1;
}

int TDopZatrati::GetV2ItemIndex(const QString &varName) const
{
    for (int i = 0; i < v2.Count(); ++i)
        if (v2.GetItemPrm(i)->VarName() == varName)
            return i;
    return -1;
}

// Matches part of a name and appends to the list without emptying it.
void TDopZatrati::GetV1ListVar(const QString &text, QStringList &list) const
{
    for (int i = 0; i < v1.Count(); ++i)
        if (v1.GetItemPrm(i)->VarName().contains(text))
            list.append(v1.GetItemPrm(i)->VarName());
}

// An input in v1 hides a parameter of the same name in v2; the result is null when neither list
// has it.
TItemParam *TDopZatrati::FirstParamByName(const QString &varName) const
{
    if (const int i = GetV1ItemIndex(varName); i >= 0)
        return v1.GetItemPrm(i);
    return v2.GetItemPrm(GetV2ItemIndex(varName));
}

bool TDopZatrati::GetFormulaItemParam(const QString &varName, QString &expression)
{
    // Reset even when the call then fails; expression is left alone in that case.
    Value = 0;
    if (TypeZ != 1)
        return false;
    const TItemParam *p = FirstParamByName(varName);
    if (!p)
        return false;
    expression = p->FFormula;
    return true;
}

bool TDopZatrati::SetFormulaItemParam(const QString &varName, const QString &expression, const QString &factorText)
{
    if (TypeZ != 1)
        return false;
    bool changed = false;
    // Each matching parameter of both lists is rewritten, not just the first one as in the
    // getters.
    for (TParamList *list : {&v1, &v2}) {
        for (int i = 0; i < list->Count(); ++i) {
            TItemParam *p = list->GetItemPrm(i);
            if (p->IsAddKoefDz && p->VarName() == varName) {
                const QString before = p->FFormula;
                p->SetFormula(expression);
                // Compared after the setter, because translation may alter the text that was
                // passed in.
                changed = changed || p->FFormula != before;
            }
        }
    }
    if (!factorText.isEmpty()) {
        for (int i = 0; i < v2.Count(); ++i) {
            TItemParam *p = v2.GetItemPrm(i);
            if (!p->IsAddKoef)
                continue;
            // Factors of an earlier calculation give way to the current ones.
            const QString wanted = QChar('(') + withoutKoefFactors(p->FFormula) + QChar(')') + factorText;
            // Stripping before adding keeps repeated runs stable: (X) * К_1 with two coefficients
            // becomes (X) * К_1 * К_2 and stays so on the next run.
            if (wanted != p->FFormula) {
                p->SetFormula(wanted);
                changed = true;
            }
        }
    }
    return changed;
}

bool TDopZatrati::GetValueItemParam(const QString &varName, double &value) const
{
    value = 0;
    if (TypeZ != 1)
        return false;
    const TItemParam *p = FirstParamByName(varName);
    if (!p)
        return false;
    // Summa is the result of the last calculation, not a fresh evaluation of the formula.
    value = p->Summa;
    return true;
}

bool TDopZatrati::SetValueItemParam(const QString &varName, double value)
{
    if (TypeZ != 1)
        return false;
    TItemParam *p = FirstParamByName(varName);
    if (!p)
        return false;
    // The formula gets the value limited to five decimals, Summa the full one, until the next
    // calculation replaces it.
    p->SetFormula(FormatFloat(kFmtValue, value));
    p->Summa = value;
    return true;
}

bool TDopZatrati::GetNameItemParam(const QString &varName, QString &caption) const
{
    const TItemParam *p = FirstParamByName(varName);
    // Unlike the value and formula accessors this one does not ask for TypeZ 1, and it gives the
    // caption of language 0.
    caption = p ? p->Name[0] : QString();
    return p != nullptr;
}

QString TDopZatrati::GetNameItemParam(const QString &varName) const
{
    QString caption;
    GetNameItemParam(varName, caption);
    return caption;
}

void TDopZatrati::AddKoef(std::unique_ptr<TItemParam> param, const QString &prefix, QString &message)
{
    if (!prefix.isEmpty()) {
        if (TItemParam *own = v2.GetItemPrm(GetV2ItemIndex(FNameVar)); !own) {
            message = varAccessError(QStringLiteral(" "), FNameVar);
        } else {
            // Takes out an earlier coefficient of the same prefix. Names are taken as four
            // characters: with prefix КД_, [A] * КД_1 loses the 7 characters " * КД_1" here, and
            // adding КД_2 then gives [A] * КД_2.
            const QString marker = QStringLiteral(" * ") + prefix;
            QString f = own->FFormula;
            const qsizetype at = f.indexOf(marker);
            if (at >= 0) {
                const QString name = f.mid(f.indexOf(prefix), 4);
                f.remove(at, 3 + name.size());
                own->SetFormula(f);
                v1.Delete(GetV1ItemIndex(name));
            }
        }
    }
    // The name is read now because the move below empties param.
    const QString added = param ? param->VarName() : QString();
    if (param)
        v1.Add(std::move(param));
    TItemParam *own = v2.GetItemPrm(GetV2ItemIndex(FNameVar));
    if (!own) {
        message = varAccessError(QStringLiteral(": "), FNameVar);
        return;
    }
    QString f = own->FFormula;
    // Square brackets go round the base once, at the first coefficient; later ones are only
    // appended. A + B becomes [A + B] * КД_1, and DelKoef looks for the closing bracket.
    if (!f.contains(QChar('[')))
        f = QChar('[') + f + QChar(']');
    own->SetFormula(f + QStringLiteral(" * ") + added);
}

void TDopZatrati::DelKoef(const QString &name, bool isPrefix, QString &message)
{
    message.clear();
    TItemParam *own = v2.GetItemPrm(GetV2ItemIndex(FNameVar));
    if (!own) {
        message = varAccessError(QStringLiteral(" "), FNameVar);
        return;
    }
    QString koef = name;
    if (isPrefix) {
        const qsizetype at = own->FFormula.indexOf(name);
        // Takes four characters from where the prefix begins, the name length AddKoef assumes as
        // well; an absent prefix gives an empty name.
        koef = at >= 0 ? own->FFormula.mid(at, 4) : QString();
    }
    const int input = GetV1ItemIndex(koef);
    // Checked before the formula is touched, so an unknown coefficient changes nothing.
    if (input < 0) {
        message = Tr(isPrefix ? QStringLiteral("Ошибка 100") : QStringLiteral("Ошибка 101"));
        return;
    }
    QString f = own->FFormula;
    const QString factor = QStringLiteral(" * ") + koef;
    if (const qsizetype at = f.indexOf(factor); at >= 0)
        f.remove(at, factor.size());
    f = f.trimmed();
    // A closing bracket at the very end means that no factor is left, so the brackets go: [A]
    // becomes A, while [A] * КД_2 keeps them.
    if (!f.isEmpty() && f.indexOf(QChar(']')) == f.size() - 1)
        f = f.mid(1, f.size() - 2);
    own->SetFormula(f);
    v1.Delete(input);
}

bool TDopZatrati::GetProcentString(QString &variable, double &percent) const
{
    const QString name = FNameVar.trimmed();
    // Looks for a statement of the form name = variable * number. For X = TOTAL_ESTIMATE * 20 /
    // 100 the spaces and X= are cut off, variable becomes TOTAL_ESTIMATE, and the digits up to the
    // slash give 20.
    const QStringList pieces = FFormula.trimmed().split(QChar(';'));
    for (const QString &piece : pieces) {
        if (!piece.trimmed().startsWith(name))
            continue;
        QString s = piece;
        s.remove(QChar(' '));
        s.remove(0, name.size());
        if (s.startsWith(QChar('=')))
            s.remove(0, 1);
        qsizetype i = 0;
        while (i < s.size() && (s[i] == QChar('.') || isNameChar(s[i])))
            ++i;
        // Skips a statement with no name after the equals sign or with nothing behind the name,
        // which also keeps s[i] below in range.
        if (i == 0 || i >= s.size())
            continue;
        // Set before the multiplication is confirmed, so variable has a meaning for the caller
        // only when the result is true.
        variable = s.left(i);
        if (s[i] != QChar('*'))
            continue;
        qsizetype j = i + 1;
        while (j < s.size() && (s[j].isDigit() || s[j] == QChar(',') || s[j] == QChar('.')))
            ++j;
        double v;
        if (ConvertFloatStr2(s.mid(i + 1, j - i - 1), v)) {
            percent = v;
            return true;
        }
    }
    return false;
}

QString TDopZatrati::getNamePrintable(int lang, bool printSmetZero) const
{
    // Captions fall back to language 0 for an unknown language, while GetDescrPrintable at the end
    // returns an empty text for it.
    const int l = lang == 1 ? 1 : 0;
    const QString LF(QChar('\n'));
    auto v = [this](const QString &name) {
        double value;
        // value is set to 0 even when the parameter is missing, so the returned flag can be
        // ignored.
        GetValueItemParam(name, value);
        return FormatFloat(QStringLiteral("0.###"), value);
    };
    // With printSmetZero on, the numbers vanish and the captions stay.
    auto withNumbers = [printSmetZero](const QString &part) { return printSmetZero ? QString() : part; };

    QString text;
    // Matches by content, so variables with a suffix added to this name are included.
    if (FNameVar.contains(QStringLiteral("INTERNAL_TRANSPORT1"))) {
        text = kPrnTexts[l][0] + withNumbers(v(QStringLiteral("П1")) + QStringLiteral(" км.")) + LF + kPrnTexts[l][1] +
               withNumbers(v(QStringLiteral("П2")));
        static const QString groups[3] = {QStringLiteral("INTERNAL_TRANSPORT1.ГЛ"),
                                          QStringLiteral("INTERNAL_TRANSPORT1.ГД"),
                                          QStringLiteral("INTERNAL_TRANSPORT1.ГФ")};
        QString calc;
        for (int g = 0; g < 3; ++g) {
            const TItemParam *p = v2.GetItemPrm(GetV2ItemIndex(groups[g]));
            // Groups without a positive amount are left out, and the heading for the calculation
            // appears only when at least one group remains.
            if (p && p->Summa > 0)
                calc += LF + kPrnIzysk[l][g] + withNumbers(QStringLiteral(" : ") + LF + p->FormulaDig);
        }
        if (!calc.isEmpty())
            text += withNumbers(LF + kPrnTexts[l][5] + calc);
    }
    if (FNameVar.contains(QStringLiteral("EXTERNAL_TRANSPORT1"))) {
        text = kPrnTexts[l][0] + withNumbers(v(QStringLiteral("П1")) + QStringLiteral(" км.")) + LF + kPrnTexts[l][2] +
               withNumbers(v(QStringLiteral("П2")) + QChar(' ') + kPrnMonth[l]) + LF + kPrnTexts[l][1] +
               withNumbers(v(QStringLiteral("П3")));
    }
    if (FNameVar.contains(QStringLiteral("ORGANIZ_LIQUIDAT1"))) {
        auto sum = [&](const QString &name, int textIndex) {
            const TItemParam *p = v1.GetItemPrm(GetV1ItemIndex(name));
            // A hidden or missing parameter yields an empty text, so its caption disappears along
            // with its number.
            if (!p || !p->CanShow)
                return QString();
            return kPrnTexts[l][textIndex] + withNumbers(FormatFloat(QStringLiteral("#0.####"), p->Summa));
        };
        text = sum(QStringLiteral("П2.ГЛ"), 3);
        // The line break depends on the first part, so a lone second part does not start with an
        // empty line.
        if (!text.isEmpty())
            text += LF;
        text += sum(QStringLiteral("П2.ГД"), 4);
    }
    return text + GetDescrPrintable(lang);
}
