/*
 * Computes the labour, in man-hours, of the lines of a building inspection estimate. A line takes
 * its work from a normative record and multiplies the labour norms by three factors from the fixed
 * tables below, by corrections and by coefficients. The list numbers its lines, calculates them
 * and adds up their labours. Calculation may also read the normative database, because a volume
 * above the size value brings in extra corrections. Flag changes made on a line travel up through
 * the list to the estimate, while a separate call passes a flag down. Lines and factors are stored
 * as tagged properties, so the order of writes and reads must match.
 */
#include "UClassRascenkaObserve.h"

#include "IBSQL.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassObosnovVEZ.h"
#include "ULangTexts.h"
#include "URecordStreams.h"
#include "URatesContext.h"
#include "UdmData.h"
#include "Util.h"
#include "UtilSaveStream.h"

namespace {

// The factor tables: complexity of the building, its technical state and
// the working conditions. No row has print names.
const TFactorObserveRow FactorsObserve1[] = {
    {1,
     {QStringLiteral("Производственные здания простейшей конфигурации при отсутствии отдельных выступающих частей, галерей: одноэтажные, однопрогонные с группой механизмов до 30 т. Жилые и административные здания до 5 этажей."),
      QStringLiteral("Виробничі будівлі найпростішої конфігурації при відсутності окремих виступних частин, галерей: одноповерхові, однопрогонні з групою механізмів до 30 т. Житлові та адміністративні будівлі до 5 поверхів.")},
     {},
     1.0},
    {2,
     {QStringLiteral("Производственные здания со сложной конфигурацией при отдельных выступающих частях и галереях: одно - и многоэтажные, многопрогонные (до 3 прогонов) с группой механизмов до 50 т. Жилые и административные здания до 12 этажей."),
      QStringLiteral("Виробничі будівлі із складною конфігурацією при окремих виступних частинах і галереях: одно- та багатоповерхові, багатопрогонні (до 3 прогонів) з групою механізмів до 50 т. Житлові та адміністративні будівлі до 12 поверхів.")},
     {},
     1.2},
    {3,
     {QStringLiteral("Производственные здания сложной конфигурации с галереями, соединенные с ними эстакадами: одноэтажные и многоэтажные, многопрогонные (более 3-х) с группой механизмов более 50 т. Жилые и административные здания выше 12 этажей."),
      QStringLiteral("Виробничі будівлі складної конфігурації з галереями, що сполучені з ними естакадами: одноповерхові та багатоповерхові, багатопрогонні (більше 3-х) з групою механізмів більше 50 т. Житлові та адміністративні будівлі вище 12 поверхів.")},
     {},
     1.4},
};

// A chosen row is found by its position, fact - 1, and Num is not consulted. The rows must
// therefore stay in the order of their numbers without gaps. Moving a row would make the same Fact
// select other texts and another value.
const TFactorObserveRow FactorsObserve2[] = {
    {1,
     {QStringLiteral("Нормальный"),
      QStringLiteral("Нормальний")},
     {},
     1.0},
    {2,
     {QStringLiteral("Удовлетворительный"),
      QStringLiteral("Задовільний")},
     {},
     1.1},
    {3,
     {QStringLiteral("Непригодный для нормальной эксплуатации"),
      QStringLiteral("Непридатний для нормальної  експлуатації")},
     {},
     1.2},
    {4,
     {QStringLiteral("Аварийный"),
      QStringLiteral("Аварійний")},
     {},
     1.3},
};

// As in the other two tables, row 1 has the value 1.0. That makes it the neutral choice: it adds
// nothing to the line's factor sum and is left out of the calculation text.
const TFactorObserveRow FactorsObserve3[] = {
    {1,
     {QStringLiteral("Выполнение работ в административных, гражданских и жилых домах и сооружениях, на время обследования не эксплуатируются."),
      QStringLiteral("Виконання робіт в адміністративних, цивільних та житлових будинках та спорудах, що на час обстеження не експлуатуються.")},
     {},
     1.0},
    {2,
     {QStringLiteral("При выполнении работ в административных зданиях в рабочее время."),
      QStringLiteral("При виконанні робіт в адміністративних будинках у робочий час.")},
     {},
     1.1},
    {3,
     {QStringLiteral("При выполнении работ в цехах, эксплуатируемых без их остановки; а также при большой скученности рабочих мест и захламленности оборудованием более 50% площади помещения; при наличии в зоне проведения работ действующих заводских подъемных и передвижных кранов, разгрузочных ковшей и т.п., а также периодического движения по внутрицеховых железнодорожных путях; при вибрационных и шумовых воздействиях."),
      QStringLiteral("При виконанні робіт у цехах, що експлуатуються, без їх зупинки; а також при великій скупченості робочих місць і захаращеності обладнанням більше 50% площі приміщення; при наявності у зоні проведення робіт діючих заводських підйомних і пересувних кранів, розвантажувальних ковшів тощо, а також періодичного руху по внутрішньоцехових залізничних коліях; при вібраційних та шумових впливах.")},
     {},
     1.2},
    {4,
     {QStringLiteral("При выполнении работ в действующих цехах, относящихся к разряду вредных; в действующих горячих цехах; в домах или их частях, которые не отапливаются в зимнее время."),
      QStringLiteral("При виконанні робіт у діючих цехах, що відносяться до розряду шкідливих; у діючих гарячих цехах; в будинках або їх частинах, які не опалюються в зимовий час.")},
     {},
     1.3},
};

} // namespace

// The span points into the constant arrays above, so it stays valid as long as the program runs.
// An empty span is how SetFactValue learns that a set has no table.
std::span<const TFactorObserveRow> FactorsObserveRows(int32_t id)
{
    switch (id) {
    case 1:
        return FactorsObserve1;
    case 2:
        return FactorsObserve2;
    case 3:
        return FactorsObserve3;
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------
// TFactorsObserve

TFactorsObserve::TFactorsObserve(int32_t id) : id(id) { Clear(); }

// Restores the default choice without changing which of the sets 1-3 the factor belongs to.
void TFactorsObserve::Clear()
{
    Fact = 1;
    if (id == 0) {
        for (int l = 0; l < 2; ++l) {
            Name[l].clear();
            NamePrn[l].clear();
        }
        Value = 0;
        return;
    }
    // For sets 1-3 this copies the texts and value of row 1. For an id without a table,
    // SetFactValue turns the factor into none and sets the id to 0.
    SetFactValue(1);
}

void TFactorsObserve::SetFactValue(int32_t fact)
{
    const std::span<const TFactorObserveRow> rows = FactorsObserveRows(id);
    // Here the id itself is dropped, so the object remains without a set and later calls end in
    // this branch too, until an id is assigned or loaded again. Fact still takes the number passed
    // in.
    if (rows.empty()) {
        Fact = fact;
        id = 0;
        for (int l = 0; l < 2; ++l) {
            Name[l].clear();
            NamePrn[l].clear();
        }
        Value = 0;
        return;
    }
    // The previous choice stays whole when the number is no row. For example, set 1 has three
    // rows, so 4 is ignored there, while in set 2 it selects the value 1.3.
    if (fact < 1 || fact > static_cast<int32_t>(rows.size()))
        return;
    const TFactorObserveRow &row = rows[size_t(fact - 1)];
    Fact = fact;
    // Texts and value are copied, not referenced, so the factor can be stored and loaded without
    // its table.
    for (int l = 0; l < 2; ++l) {
        Name[l] = row.Name[l];
        NamePrn[l] = row.NamePrn[l];
    }
    Value = row.Value;
}

// The exact comparison with 1 works because the neutral table rows hold the literal 1.0.
QString TFactorsObserve::GetValSt() const
{
    return Value == 1 ? QStringLiteral("-") : FormatFloat(QStringLiteral("0.##"), Value);
}

bool TFactorsObserve::LoadWindow(QObject *owner, int Lang)
{
    const TChooseFactorObserve &choose = RatesContext().ChooseFactorObserve;
    // The dialog works on a copy of the number, so a cancelled choice leaves the factor as it was.
    int32_t fact = Fact;
    if (!choose || !choose(owner, *this, Lang, fact))
        return false;
    SetFactValue(fact);
    return true;
}

// The order of the fields is the storage format. LoadFromStream reads them back in the same
// sequence, so a change here needs the same change there.
void TFactorsObserve::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteInt32(id);
    p.WriteInt32(Fact);
    for (const QString *text : {&Name[0], &Name[1], &NamePrn[0], &NamePrn[1]})
        StrToStream(p, *text);
    p.WriteDouble(Value);
    w.Put(1);
    w.End();
}

// Texts and value come from the record and not from the tables, so a stored estimate keeps the
// value it was calculated with even if a table row changes. Nothing is reset first: without a
// property 1 the object keeps its present content.
void TFactorsObserve::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code != 1)
            continue;
        id = p.ReadInt32();
        Fact = p.ReadInt32();
        for (QString *text : {&Name[0], &Name[1], &NamePrn[0], &NamePrn[1]})
            *text = StrFromStream(p);
        Value = p.ReadDouble();
    }
}

// ---------------------------------------------------------------------------
// TRascenkaObserve

TRascenkaObserve::TRascenkaObserve()
    : k1(std::make_unique<TFactorsObserve>(1)), k2(std::make_unique<TFactorsObserve>(2)),
      k3(std::make_unique<TFactorsObserve>(3)), Res(std::make_unique<TCollResObserve>()),
      Popr(std::make_unique<TCollPopravka>()), Koef(std::make_unique<TCollKoefficent>(QStringLiteral("К")))
{
    // The coefficient list points back to the line that owns it. The line cannot be copied, so
    // this pointer stays right for the life of the list.
    Koef->Parent = this;
}

TRascenkaObserve::~TRascenkaObserve() = default;

void TRascenkaObserve::Clear()
{
    FIsCalculate = true;
    for (int l = 0; l < 2; ++l) {
        Name[l].clear();
        Size[l].clear();
    }
    Obem.clear();
    SizeVal = 0;
    ObemVal = 0;
    FSumma = 0;
    Res->Clear();
    Popr->Clear();
    Koef->Clear();
    for (TFactorsObserve *k : {k1.get(), k2.get(), k3.get()})
        k->Clear();
}

QString TRascenkaObserve::GetBasisKey() const { return TObosnovVEZ::MakeFullObosnov(FObosnov); }

void TRascenkaObserve::SetShortObosnov(const QString &code)
{
    FObosnov = TObosnovVEZ::MakeShortObosnov(code, QStringLiteral("-"));
}

// Factors, corrections, coefficients and volume are not touched. The labour is not recalculated
// either, so Calculate must run before the result matches the new work.
void TRascenkaObserve::AssignFromBase(const TIBRascenkaObserve &Src)
{
    SetShortObosnov(Src.getObosnov());
    for (int l = 0; l < 2; ++l) {
        Name[l] = Src.GetName(l);
        Size[l] = Src.Size[l];
    }
    SizeVal = Src.SizeVal;
    Res->Assign(*Src.Res);
    State = Src.State;
    State_Comment = Src.State_Comment;
}

bool TRascenkaObserve::IsNameExist(int Lang) const { return LangTextExists(Name, Lang); }
bool TRascenkaObserve::IsSizeExist(int Lang) const { return LangTextExists(Size, Lang); }
QString TRascenkaObserve::GetNameByLang(int Lang) const { return LangTextOrOther(Name, Lang); }
QString TRascenkaObserve::GetSizeByLang(int Lang) const { return LangTextOrOther(Size, Lang); }

// The units are compared before the labour words are cut off, so two units that differ only in
// those words count as different. A shared "люд.-год. на 100 м3" gives "100 м3".
QString TRascenkaObserve::GetSizePrn(int Lang) const
{
    if (Lang != 0 && Lang != 1)
        return QString();
    QString text;
    for (int i = 0; i < Res->GetCount(); ++i) {
        const QString unit = Res->GetItem(i)->Size[Lang];
        if (text.isEmpty()) {
            text = unit;
        } else if (text != unit) {
            text.clear();
            break;
        }
    }
    text = RemoveFirstOf(text, QStringLiteral("люд.-год. на"));
    return RemoveFirstOf(text, QStringLiteral("люд.-год. до")).trimmed();
}

// The excesses are added, not multiplied: 1.2, 1.1 and 1.3 give 1 + 0.2 + 0.1 + 0.3 = 1.6, where a
// product would give 1.716.
double TRascenkaObserve::GetKoefFactors() const
{
    return 1 + (k1->Value - 1) + (k2->Value - 1) + (k3->Value - 1);
}

// The text carries its own leading multiplication sign, and it is empty when no factor exceeds 1,
// so Calculate can append it without a test.
QString TRascenkaObserve::GetKoefFactorsFormula() const
{
    QString terms;
    for (const TFactorsObserve *k : {k1.get(), k2.get(), k3.get()})
        if (k->Value > 1)
            terms += QStringLiteral("+ (") + ObserveNum(k->Value) + QStringLiteral(" - 1)");
    return terms.isEmpty() ? QString() : QStringLiteral(" * (1 ") + terms + QStringLiteral(")");
}

// Rebuilds the result and its text from the current volume, resources, factors, corrections and
// coefficients. The size value selects the method: other than 0, the line's volume extends the
// summed norms; at 0, the resources' own labour sum is used.
double TRascenkaObserve::Calculate()
{
    FSumma = 0;
    FStRaschet.clear();
    if (!FIsCalculate)
        return 0;
    // X is a double, so (X - S) / S below is a real division although S is an integer.
    const double X = ObemVal;
    const int32_t S = SizeVal;
    const double f = GetKoefFactors();
    double t = 0;
    if (S != 0) {
        // The sum of the norms, extended to the volume in proportion to its
        // excess over the size value; the excess is weighted by the
        // inspection corrections.
        Res->Calculate();
        t = Res->FSummaValue;
        // Must come before the correction multipliers are read, since it may add corrections to
        // Popr. Repeated calculations do not add a correction twice, because codes already present
        // are skipped.
        if (X - S > 0)
            LoadPopravki();
        const double pm = Popr->CalcPopr(true);
        const double p5 = Popr->CalcPoprObserve();
        const double km = Koef->GetMultAllKoeff(vzNone, true, 1, false);
        // With S = 100, X = 150 and t = 20, the excess is half the size value. With p5 = 0.8 the
        // bracket gives 20 + 0.5 * 20 * 0.8 = 28, which f, pm and km then multiply. With p5 = 1 it
        // is simply t * X / S, here 30. This result is not rounded here; the list rounds when it
        // sums.
        FSumma = f * ((t + (X - S) / S * t * p5) * pm * km);
        const QString s = QString::number(S);
        FStRaschet = QStringLiteral("(") + ObserveNum(t) + QStringLiteral(" + ((") + ObserveNum(X) +
                     QStringLiteral(" - ") + s + QStringLiteral(") / ") + s + QStringLiteral(") * ") + ObserveNum(t) +
                     (p5 != 1 ? Popr->GetRaschetStringObserve() : QString()) + QStringLiteral(")");
        FStRaschet += GetKoefFactorsFormula();
        // Multipliers equal to 1 are left out of the text, as they do not change the result.
        if (pm != 1)
            FStRaschet += QStringLiteral(" * ") + Popr->GetRaschetString(true);
        if (km != 1) {
            QString labour;
            FStRaschet += Koef->GetListMult(labour, QString());
        }
    } else {
        // Each resource extended by its own size value.
        Res->Calculate();
        // In this branch the calculation text stays empty, as it was cleared at the start.
        t = f * Res->FSummaTrud * Popr->CalcPopr(true);
        FSumma = RoundF(3, t);
    }
    // What is kept depends on the branch: the plain sum of the norms when there is a size value,
    // otherwise the labour with factors and corrections before rounding.
    FTrud = t;
    return FSumma;
}

// Without a connection this returns silently, and Calculate goes on with the corrections the line
// already holds.
void TRascenkaObserve::LoadPopravki()
{
    if (!dmData || !dmData->DB.Connected())
        return;
    std::unique_ptr<TIBSQL> query = dmData->IBSQL_dbNdiCreate();
    LoadPopravki(*query);
}

void TRascenkaObserve::LoadPopravki(TIBSQL &query)
{
    // The links store ranges of full basis codes, so the line's short code is expanded before the
    // comparison.
    const QString full = GetBasisKey();
    QString book = TObosnovVEZ::GetBook(full);
    // An empty prefix matches any code, so for this book the query is limited by the basis range
    // alone.
    if (book == u"0000")
        book.clear();
    query.Close();
    TCloseQuery closer{query};
    query.SetSQL(QStringLiteral("select distinct p.CODE, l.OBOSNOV1, l.OBOSNOV2, p.PR from POPRLINK l "
                                "join POPR p on l.CODEPOPR = p.CODE "
                                "where :OBOSNOV between l.OBOSNOV1 and l.OBOSNOV2 and p.CODE starting with :BOOK "
                                "order by p.CODE"));
    query.ParamByName(QStringLiteral("OBOSNOV")).SetString(full);
    query.ParamByName(QStringLiteral("BOOK")).SetString(book);
    for (query.ExecQuery(); !query.Eof(); query.Next()) {
        auto popr = std::make_unique<TPopravka>();
        popr->Code = query.FieldByName(QStringLiteral("CODE")).AsString().trimmed();
        TMemoryStream pr(query.FieldByName(QStringLiteral("PR")).AsBytes());
        popr->LoadFromStreamBase(pr);
        // One correction can be linked through several ranges and then appears in several rows,
        // since the ranges are part of the distinct selection. The check by code lets only the
        // first one in, and it also preserves a correction the line already has, with its present
        // settings.
        if (popr->TypeCalc == 5 && Popr->GetIndexByCode(popr->Code) == -1) {
            popr->IsCalculate = true;
            Popr->Add(std::move(popr));
        }
    }
}

// The owner receives true even when the line is switched off. The list hands that on to its own
// owner and leaves the flags of the other lines alone.
void TRascenkaObserve::SetIsCalculate(bool value)
{
    FIsCalculate = value;
    if (Parent)
        Parent->SetIsCalculate(true);
}

// The labour kept in FTrud, the calculation text and the line number are not part of the record.
// Calculating the list after loading produces them again.
void TRascenkaObserve::SaveToStream(TStream &stream) const
{
    // A line of an estimate: in place, as TRascenkaBase.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    // The one payload buffer serves the properties in turn: fields are written into it and the
    // following Put closes them under their tag. A field written after its Put would land in the
    // next property.
    TMemoryStream &p = w.Payload();
    for (const QString *text : {&FObosnov, &Name[0], &Name[1], &Size[0], &Size[1]})
        StrToStream(p, *text);
    p.WriteDouble(FSumma);
    p.WriteInt32(SizeVal);
    StrToStream(p, Obem);
    p.WriteDouble(ObemVal);
    w.Put(1);
    PutRecord(w, 2, *k1);
    PutRecord(w, 3, *k2);
    PutRecord(w, 4, *k3);
    PutRecord(w, 5, *Res);
    PutRecord(w, 6, *Popr);
    PutRecord(w, 7, *Koef);
    w.PutBool(8, FIsCalculate);
    StrToStream(p, State_Comment);
    p.WriteInt32(State);
    w.Put(9);
    w.End();
}

void TRascenkaObserve::LoadFromStream(TStream &stream)
{
    // Properties missing from the record thus leave the defaults set by Clear, not the content of
    // an earlier line.
    Clear();
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            for (QString *text : {&FObosnov, &Name[0], &Name[1], &Size[0], &Size[1]})
                *text = StrFromStream(p);
            FSumma = p.ReadDouble();
            SizeVal = p.ReadInt32();
            Obem = StrFromStream(p);
            ObemVal = p.ReadDouble();
            break;
        case 2:
            k1->LoadFromStream(p);
            break;
        case 3:
            k2->LoadFromStream(p);
            break;
        case 4:
            k3->LoadFromStream(p);
            break;
        case 5:
            Res->LoadFromStream(p);
            break;
        case 6:
            Popr->LoadFromStream(p);
            break;
        case 7:
            Koef->LoadFromStream(p);
            break;
        case 8:
            FIsCalculate = p.ReadBool();
            break;
        case 9:
            State_Comment = StrFromStream(p);
            // Only the low byte of the stored 32-bit number is used as the state; a stored 0x0101,
            // for example, is read as 1.
            State = static_cast<TSbornikState>(p.ReadInt32() & 0xFF);
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// TCollRascenkaObserve

TCollRascenkaObserve::TCollRascenkaObserve(IParent *Parent) : Parent(Parent) {}

TCollRascenkaObserve::~TCollRascenkaObserve() { Clear(); }

void TCollRascenkaObserve::Clear() { FItem.clear(); }

TRascenkaObserve *TCollRascenkaObserve::GetRasc(int idx) const
{
    return idx >= 0 && idx < GetCount() ? FItem[size_t(idx)].get() : nullptr;
}

// Compares addresses, not contents. A null pointer gives -1, because the list holds no empty
// entries.
int TCollRascenkaObserve::GetIndexByItem(const TRascenkaObserve *line) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[size_t(i)].get() == line)
            return i;
    return -1;
}

// The index must lie in 0..Count and the line must not be null; neither is checked here. Add and
// InsertAfter supply a valid index. When the storage is full, room for StepArr more lines is
// reserved at once.
int TCollRascenkaObserve::InsertAt(int index, std::unique_ptr<TRascenkaObserve> line)
{
    if (GetCount() == static_cast<int>(FItem.capacity()))
        FItem.reserve(FItem.size() + size_t(StepArr));
    line->Parent = this;
    FItem.insert(FItem.begin() + index, std::move(line));
    return index;
}

int TCollRascenkaObserve::Add(std::unique_ptr<TRascenkaObserve> line) { return InsertAt(GetCount(), std::move(line)); }

// A null After is not found, so the line goes to the end.
int TCollRascenkaObserve::InsertAfter(std::unique_ptr<TRascenkaObserve> line, const TRascenkaObserve *After)
{
    const int index = GetIndexByItem(After);
    return InsertAt(index >= 0 ? index + 1 : GetCount(), std::move(line));
}

bool TCollRascenkaObserve::SwapItems(const TRascenkaObserve *a, const TRascenkaObserve *b)
{
    const int i = GetIndexByItem(a);
    const int j = GetIndexByItem(b);
    if (i < 0 || j < 0)
        return false;
    // Only the owning pointers change places, so pointers to the lines held elsewhere stay valid.
    // The line numbers are not updated until ReNum runs.
    std::swap(FItem[size_t(i)], FItem[size_t(j)]);
    return true;
}

// The line is destroyed here, so pointers to it must no longer be used afterwards.
void TCollRascenkaObserve::Delete(int idx)
{
    if (idx >= 0 && idx < GetCount())
        FItem.erase(FItem.begin() + idx);
}

// For lines that are counted, switched off and counted, the numbers are 1, 0 and 2.
void TCollRascenkaObserve::ReNum()
{
    int32_t n = 0;
    for (const auto &line : FItem)
        line->Num = line->GetIsCalculate() ? ++n : 0;
}

double TCollRascenkaObserve::Calculate()
{
    ReNum();
    FSumma = 0;
    // Rounding happens at each step, so the order and size of the labours can matter: three lines
    // of 0.0004 sum to 0, although together they make 0.0012. A line that is switched off adds 0.
    for (const auto &line : FItem)
        FSumma = RoundF(3, FSumma + line->Calculate());
    return FSumma;
}

// Passes the flag upwards only. A line's SetIsCalculate calls this method, so calling the same
// setter on the lines from here would never end.
void TCollRascenkaObserve::SetIsCalculate(bool value)
{
    if (Parent)
        Parent->SetIsCalculate(value);
}

// Uses the setter that only stores the flag, so the change does not come back up to the list.
void TCollRascenkaObserve::SetIsCalculateToDown(bool value)
{
    for (const auto &line : FItem)
        line->SetIsCalculateToDown(value);
}

void TCollRascenkaObserve::SaveToStream(TStream &stream) const { SaveItemsRecord(stream, FItem); }

// Lines are added behind those already present; call Clear first to replace the content. Going
// through Add also makes this list the owner of each loaded line.
void TCollRascenkaObserve::LoadFromStream(TStream &stream)
{
    LoadItemsRecord<TRascenkaObserve>(stream,
                                      [this](std::unique_ptr<TRascenkaObserve> line) { Add(std::move(line)); });
}
