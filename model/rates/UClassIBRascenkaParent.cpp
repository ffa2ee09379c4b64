/*
 * Stores, reads, copies and compares rate records. The record classes give their V7 property
 * stream through the virtual WriteV7 and ReadV7, and the base wraps it: SaveToStreamV7 and
 * LoadFromStreamV7 add the cipher, the archive forms add basis code, state and kind, and
 * CopyRecordFrom runs the stream of one record into another. The cipher key is made from the basis
 * code, so the code must be set before an enciphered record is read or written. LoadIBRasc picks
 * the class for a stored row and keeps to that order; IBRascToBlob goes the other way.
 */
#include "UClassIBRascenkaParent.h"

#include "UClassIBRascenkaObserve.h"
#include "UClassLogFile.h"
#include "UClassObosnovVEZ.h"
#include "ULangTexts.h"
#include "UPIRExceptions.h"
#include "URatesContext.h"
#include "Translation.h"
#include "Util.h"
#include "Util3.h"
#include "UtilSaveStream.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <cmath>

namespace {

// A language index of the two-text arrays, or -1.
int LangIndex(int lang) { return lang == 0 || lang == 1 ? lang : -1; }

// The text of the language; empty for another language.
QString TextAt(const QString (&texts)[2], int lang)
{
    const int l = LangIndex(lang);
    return l < 0 ? QString() : texts[l];
}

// Sets the text of the language; nothing for another language.
void SetTextAt(QString (&texts)[2], int lang, const QString &value)
{
    if (const int l = LangIndex(lang); l >= 0)
        texts[l] = value;
}

// Stored kinds index arrays of sums: a value outside the kind's range is
// read as its "none" value and logged, never passed on.
template <class E>
E StoredIndex(int32_t stored, int count, E none, const QString &what, const QString &code)
{
    // Only the low byte counts, so a stored 0x0102 is taken as 2 and a stored -1 as 255. The mask
    // cannot give a negative number, which is why testing the upper bound is enough. The basis
    // code serves the log text alone.
    const int value = stored & 0xFF;
    if (value < count)
        return static_cast<E>(value);
    LogFile->Write(QStringLiteral("Расценка %1: недопустимое значение %2 (%3) заменено нулевым")
                       .arg(code, what)
                       .arg(value));
    return none;
}

// This and the next two readers differ in the bound, the fallback and the name put into the log.
// They pass the record's basis code on, so a record should have its code before its V7 stream is
// read, or the log line cannot tell which rate was meant.
TVidZatrat StoredVidZatrat(int32_t v, const QString &code)
{
    return StoredIndex(v, VidZatratCount, vzNone, QStringLiteral("вида затрат"), code);
}

TVidIzisk StoredVidIzisk(int32_t v, const QString &code)
{
    return StoredIndex(v, VidIziskCount, viNone, QStringLiteral("вида изысканий"), code);
}

TIziskType StoredIziskType(int32_t v, const QString &code)
{
    return StoredIndex(v, IziskTypeCount, tpIzskNone, QStringLiteral("типа изыскательских работ"), code);
}

TSbornikState StoredState(int32_t v) { return static_cast<TSbornikState>(v & 0xFF); }

// Enciphers or deciphers a whole V7 record with RCBR. A record without a
// key could never be read back (and an empty key would leave RCBR keyed
// for another record), so it is refused.
void KeyRecordCipher(const QString &key)
{
    if (key.trimmed().isEmpty())
        throw EPIRExceptions(Tr(QStringLiteral("Расценка без обоснования не может быть зашифрована")));
    // RCBR is one object shared by the records, so the call that enciphers or deciphers has to
    // follow before another record is keyed.
    RCBR.Init(key);
}

// A number of the JSON form: integral values as integers, others with at
// most 15 significant digits.
nlohmann::ordered_json JsonNumber(double x)
{
    // 2.0 goes out as 2, while 0.1 + 0.2 goes through the text "0.3" and loses its binary tail.
    // The limit of 1e15 keeps the cast well inside int64_t.
    if (std::isfinite(x) && std::floor(x) == x && std::fabs(x) < 1e15)
        return static_cast<int64_t>(x);
    return QString::number(x, 'g', 15).toDouble();
}

const QString Rule = QString(67, QChar('-'));
const QString Arrow = QStringLiteral("  --->  ");

QString FmtNum(double v) { return FormatFloat(QStringLiteral("#0.#####"), v); }

QString JoinLines(const QStringList &lines)
{
    QString text;
    // Each line gets its own "\n", the last one too, so a closing empty string in the list becomes
    // an empty line in the note.
    for (const QString &l : lines)
        text += l + QChar('\n');
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// TIBRascenkaParent

TIBRascenkaParent::TIBRascenkaParent(int32_t ct)
    : CT(ct), Proc(std::make_unique<TCollProcentRasc>()), ProcAdd(std::make_unique<TCollProcentRasc>())
{
}

TIBRascenkaParent::~TIBRascenkaParent() = default;

QString TIBRascenkaParent::GetName(int lang) const { return TextAt(FName, lang); }

void TIBRascenkaParent::SetName(int lang, const QString &value) { SetTextAt(FName, lang, value); }

void TIBRascenkaParent::ClearRasc()
{
    for (int l = 0; l < 2; ++l) {
        SetName(l, QString());
        Size[l].clear();
    }
    k1 = k2 = k4 = 1.0;
    CenaLevel = -1;
    VidZatrat = vzProj;
    VidIzisk = viNone;
    Proc->Clear();
    ProcAdd->Clear();
}

void TIBRascenkaParent::CheckCanSave() const
{
    if (CT == ctRascNone)
        throw EPIRExceptions(Tr(QStringLiteral("Ошибка сохранения. Нет типа расценки")));
}

void TIBRascenkaParent::SaveToStreamV7(TMemoryStream &stream, bool cipher)
{
    CheckCanSave();
    if (cipher) {
        const QString key = CipherKey();
        TMemoryStream record;
        // The record is built in a buffer of its own and the key is checked before the caller's
        // stream is touched, so a refused key leaves that stream as it was.
        WriteV7(record);
        KeyRecordCipher(key);
        stream.WriteBytes(record.Bytes());
        // This works on the whole stream, not just on the bytes added above, so whatever the
        // caller had put there before is enciphered too.
        RCBR.SaveToStream(stream);
    } else {
        WriteV7(stream);
    }
}

void TIBRascenkaParent::LoadFromStreamV7(TMemoryStream &stream, bool cipher)
{
    // The key comes first: when it is refused, the exception leaves before BeforeLoadV7 has
    // emptied anything, and the record keeps its lists.
    if (cipher)
        KeyRecordCipher(CipherKey());
    BeforeLoadV7();
    if (cipher)
        RCBR.LoadFromStream(stream);
    ReadV7(stream);
}

QString TIBRascenkaParent::SaveToJSONV7(QString *procText, QString *projPartText, QString *sostavText,
                                        QString *categoryText, QString *costText)
{
    // The texts are emptied before the kind is checked, so they are empty even when the call ends
    // in an exception. A null pointer means the caller does not want that text.
    for (QString *out : {procText, projPartText, sostavText, categoryText, costText})
        if (out)
            out->clear();
    CheckCanSave();
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // ordered_json keeps the order of insertion, so the order of these lines is the order of the
    // keys in the text. A coefficient of 1.0 appears as "kp":1.
    json["kp"] = JsonNumber(k1);
    json["kwp"] = JsonNumber(k2);
    json["kwd"] = JsonNumber(k4);
    json["vidzatrat"] = static_cast<int>(VidZatrat);
    json["vidizisk"] = static_cast<int>(VidIzisk);
    json["cenalevel"] = CenaLevel;
    return QString::fromStdString(json.dump());
}

void TIBRascenkaParent::SaveToArchive(TStream &stream) { WriteArchive(stream); }

void TIBRascenkaParent::LoadFromArchive(TStream &stream)
{
    // The clearing leaves the basis code, kind and state alone, so an archive without one of those
    // properties leaves the value the record had. The call is virtual and clears the fields of the
    // derived class as well.
    ClearRasc();
    ReadArchive(stream);
}

QString TIBRascenkaParent::getObosnov() const { return TObosnovVEZ::MakeShortObosnov(FObosnov, QStringLiteral("-")); }

void TIBRascenkaParent::setObosnov(const QString &code) { FObosnov = TObosnovVEZ::MakeFullObosnov(code); }

QString TIBRascenkaParent::GetObosnovPrint(int lang) const { return TextAt(FObosnovPrint, lang); }

void TIBRascenkaParent::SetObosnovPrint(int lang, const QString &text) { SetTextAt(FObosnovPrint, lang, text); }

QString TIBRascenkaParent::GetNewRascInfo() const
{
    const QString now = RatesContext().Now().toString(QStringLiteral("yy.MM.dd - hh:mm"));
    return JoinLines({Rule, QStringLiteral("#newrasc=") + getObosnov(), QStringLiteral("#datetime=") + now, Rule,
                      QString()});
}

// Saving and loading both take the key from here, so a changed result would make blobs already
// stored under the old key unreadable. A class that overrides it changes both directions at once.
QString TIBRascenkaParent::CipherKey() const { return getObosnov(); }

void TIBRascenkaParent::WriteNamesAndUnits(TStream &p)
{
    // The order is name 0, unit 0, name 1, unit 1. The strings carry no tags of their own, so
    // ReadNamesAndUnits has to take them in just this order. The inspection and metal records
    // write both names first and cannot share this pair.
    for (int l = 0; l < 2; ++l) {
        StrToStream(p, GetName(l));
        StrToStream(p, Size[l]);
    }
}

void TIBRascenkaParent::ReadNamesAndUnits(TStream &p)
{
    for (int l = 0; l < 2; ++l) {
        SetName(l, StrFromStream(p));
        Size[l] = StrFromStream(p);
    }
}

void TIBRascenkaParent::WriteV7(TStream &stream)
{
    // Values are gathered in the payload p, and Put closes them as one property under its number.
    // Within a property the order alone tells the fields apart, so a later field is better given a
    // new number, which older readers pass over, than put between existing ones.
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    WriteNamesAndUnits(p);
    p.WriteDouble(k1);
    p.WriteDouble(k2);
    p.WriteDouble(k4);
    p.WriteInt32(VidZatrat);
    p.WriteInt32(VidIzisk);
    w.Put(1);
    w.PutInt32(2, CenaLevel);
    w.PutStr(3, FShifr);
    w.PutInt32(4, CenaLevelYear);
    w.End();
}

void TIBRascenkaParent::ReadV7(TStream &stream)
{
    TMemoryStream p;
    // Each property is taken into p as a unit before its number is looked at. An unknown number,
    // or bytes left unread in p, therefore does not disturb the property that follows.
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            ReadNamesAndUnits(p);
            k1 = p.ReadDouble();
            k2 = p.ReadDouble();
            k4 = p.ReadDouble();
            VidZatrat = StoredVidZatrat(p.ReadInt32(), FObosnov);
            VidIzisk = StoredVidIzisk(p.ReadInt32(), FObosnov);
            break;
        case 2:
            CenaLevel = p.ReadInt32();
            break;
        case 3:
            FShifr = StrFromStream(p);
            break;
        case 4:
            CenaLevelYear = p.ReadInt32();
            break;
        default:
            break;
        }
    }
}

void TIBRascenkaParent::WriteArchive(TStream &stream) { WriteArchiveForm(stream, afBase); }

void TIBRascenkaParent::ReadArchive(TStream &stream) { ReadArchiveForm(stream, afBase); }

void TIBRascenkaParent::WriteArchiveForm(TStream &stream, TArchiveForm form)
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    // The base form puts the kind and base type in front of the short code, the other two hold the
    // full code alone. The form is not written into the archive, so the reader must be called with
    // the same one.
    if (form == afBase) {
        p.WriteInt32(CT);
        p.WriteInt32(TPBASE);
        StrToStream(p, getObosnov());
    } else {
        StrToStream(p, FObosnov);
    }
    w.Put(1);
    // The V7 record goes in complete, with its own end marker, as the content of property 2. The
    // call is virtual, so even the base form carries the V7 stream of the real class.
    WriteV7(p);
    w.Put(2);
    w.PutInt32(3, State);
    // In the base form the kind is already part of property 1.
    if (form != afBase)
        w.PutInt32(4, CT);
    w.End();
}

void TIBRascenkaParent::ReadArchiveForm(TStream &stream, TArchiveForm form)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            if (form == afBase) {
                CT = p.ReadInt32();
                TPBASE = p.ReadInt32();
            }
            // The standard form keeps the code exactly as stored. The base form holds a short
            // code, which setObosnov has to expand before FObosnov can take it; a full metal code
            // goes the same way.
            if (form == afStandard)
                FObosnov = StrFromStream(p);
            else
                setObosnov(StrFromStream(p));
            break;
        case 2:
            // LoadFromStreamV7 is used rather than ReadV7 so that BeforeLoadV7 runs and old lists
            // are emptied. Property 1 was written earlier, so the basis code is in place if a bad
            // stored value has to be logged.
            LoadFromStreamV7(p, false);
            break;
        case 3:
            State = StoredState(p.ReadInt32());
            break;
        case 4:
            if (form != afBase)
                CT = p.ReadInt32();
            break;
        default:
            break;
        }
    }
}

// Both records should be of the same class, because property numbers and layouts differ: property
// 1 of a standard record starts with a name and a unit, that of a metal record with two names.
// WriteV7 is called directly, so the check of the kind is passed by and a record of kind -1 can be
// a source. Fields outside the V7 stream are left to the caller.
void TIBRascenkaParent::CopyRecordFrom(TIBRascenkaParent &source)
{
    TMemoryStream s;
    source.WriteV7(s);
    // Writing leaves the position at the end, and reading starts from the current position.
    s.Rewind();
    LoadFromStreamV7(s, false);
}

// ---------------------------------------------------------------------------
// TIBRascenka

TIBRascenka::TIBRascenka(int32_t ct) : TIBRascenkaParent(ct), AVars(std::make_unique<TAnalyticVariablesList>())
{
    // These two lists are made here and not in the base, so they are null in metal and inspection
    // records. They must exist before the clearing below, which calls both.
    CollProc = std::make_unique<TCollProcents>();
    ProjPart = std::make_unique<TCollConstructivVid>();
    TIBRascenka::ClearRasc();
}

TIBRascenka::~TIBRascenka() = default;

void TIBRascenka::ClearRasc()
{
    TIBRascenkaParent::ClearRasc();
    CollProc->Clear();
    ProjPart->Clear();
    AVars->Clear();
    A = B = 0;
    MaxY = -1;
    MinO = 0;
    MaxO = -1;
    for (int l = 0; l < 2; ++l) {
        Sostav[l].clear();
        Category[l].clear();
    }
    FormulaCalc.clear();
}

void TIBRascenka::AssignFrom(TIBRascenka &source)
{
    // Without this test the clearing below would empty the source itself before it is read.
    if (&source == this)
        return;
    ClearRasc();
    // These fields are not in the V7 stream of a standard record and have to be copied by hand.
    // The state is not among them and stays this record's own.
    CT = source.CT;
    FObosnov = source.FObosnov;
    TPBASE = source.TPBASE;
    tpBook = source.tpBook;
    FShifr = source.FShifr;
    // The plain record: the copy is the same with or without the cipher, and
    // a record whose basis code is still blank copies as well.
    CopyRecordFrom(source);
}

bool TIBRascenka::IsNameExist(int lang) const { return LangTextExists(FName, lang); }
bool TIBRascenka::IsSizeExist(int lang) const { return LangTextExists(Size, lang); }
bool TIBRascenka::IsCategoryExist(int lang) const { return LangTextExists(Category, lang); }
bool TIBRascenka::IsSostavExist(int lang) const { return LangTextExists(Sostav, lang); }
QString TIBRascenka::GetNameByLang(int lang) const { return LangTextOrOther(FName, lang); }
QString TIBRascenka::GetSizeByLang(int lang) const { return LangTextOrOther(Size, lang); }
QString TIBRascenka::GetCategoryByLang(int lang) const { return LangTextOrOther(Category, lang); }
QString TIBRascenka::GetSostavByLang(int lang) const { return LangTextOrOther(Sostav, lang); }

TIBRascenka *TIBRascenka::AddVarToRascIzisk(TIBRascenka *, TCollCalculator *, double) { return this; }

QString TIBRascenka::GetCompareInfo(const TIBRascenka *other) const
{
    if (!other)
        return Tr(QStringLiteral("Ошибка! Пустой класс расценки"));
    QStringList lines;
    const auto text = [&](const char *tag, const QString &old, const QString &now) {
        // An equal pair adds nothing, so the list holds differences alone. For a name changed from
        // X to Y the line is the tag, X, the arrow and Y.
        if (old != now)
            lines << QString::fromUtf8(tag) + old + Arrow + now;
    };
    const auto number = [&](const char *tag, double old, double now) {
        // The values are compared exactly, not as printed. The enumerations below come through
        // here too, so a changed kind shows as its number.
        if (old != now)
            lines << QString::fromUtf8(tag) + FmtNum(old) + Arrow + FmtNum(now);
    };
    text("#obosnov: ", getObosnov(), other->getObosnov());
    text("#nameru: ", GetName(0), other->GetName(0));
    text("#nameua: ", GetName(1), other->GetName(1));
    text("#sizeru: ", Size[0], other->Size[0]);
    text("#sizeua:", Size[1], other->Size[1]);
    number("#a: ", A, other->A);
    number("#b: ", B, other->B);
    number("#k1: ", k1, other->k1);
    number("#k2: ", k2, other->k2);
    number("#k4: ", k4, other->k4);
    number("#min: ", MinO, other->MinO);
    number("#max: ", MaxO, other->MaxO);
    number("#vidzatrat: ", VidZatrat, other->VidZatrat);
    number("#vidizisk: ", VidIzisk, other->VidIzisk);
    text("#sostav: ", Sostav[0], other->Sostav[0]);
    number("#izisktype: ", IziskType, other->IziskType);
    text("#vars_rinok: ", AVars->GetVar_RinokString(), other->AVars->GetVar_RinokString());
    text("#vars_basis: ", AVars->GetVar_BasisString(), other->AVars->GetVar_BasisString());
    text("#formula: ", FormulaCalc, other->FormulaCalc);
    number("#sumzp: ", SumZP, other->SumZP);
    number("#trud: ", Trud, other->Trud);
    // This has to be asked before the header goes in front, since afterwards the list would not be
    // empty even for two equal records.
    if (lines.isEmpty())
        return QString();
    const QString now = RatesContext().Now().toString(QStringLiteral("dd.MM.yy - hh:mm"));
    lines = QStringList{Rule, QStringLiteral("#editrasc=") + getObosnov(), QStringLiteral("#datetime=") + now, Rule} +
            lines;
    lines << QString();
    return JoinLines(lines);
}

void TIBRascenka::CollProcInProjPart()
{
    // The old sets go first, so calling this again rebuilds the list instead of doubling it.
    // CollProc itself is only read.
    ProjPart->Clear();
    const TNamedObjects<TProcentName> &kinds = RatesContext().VidRabName;
    for (int i = 0; i < CollProc->GetCount(); ++i) {
        const TCollProcentRasc *list = CollProc->GetItem(i);
        TCollConstructiv set;
        set.NameColl = list->Name;
        for (int j = 0; j < list->GetCount(); ++j) {
            const TProcentRasc *item = list->GetItem(j);
            auto element = std::make_unique<TConstructivElement>();
            element->SetId(item->ID);
            // Only slot 0 of the percentage is carried over.
            element->SetValue(item->Get_Value(0));
            element->SetISEnable(item->FIsEnable);
            set.AddItem(std::move(element));
            // The kinds of works are looked up by the ID as text, so ID 12 is sought as "12". When
            // there is no such kind, the element is still added and the name table is left
            // untouched.
            if (const TProcentName *name = kinds.Find(QString::number(item->ID))) {
                SetConstElName1(0, item->ID, name->NameRU);
                SetConstElName1(1, item->ID, name->NameUa);
            }
        }
        ProjPart->AddItem(set);
    }
}

// ---------------------------------------------------------------------------
// TIBRascenkaUa

TIBRascenkaUa::TIBRascenkaUa(int32_t ct) : TIBRascenka(ct) {}

// Runs before every V7 read, plain or enciphered. A property missing from the stream leaves its
// field alone, so without this a record read without property 2, 3 or 11 would keep the lists of
// whatever it held before.
void TIBRascenkaUa::BeforeLoadV7()
{
    Proc->Clear();
    CollProc->Clear();
    ProjPart->Clear();
}

void TIBRascenkaUa::WriteV7(TStream &stream)
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    WriteNamesAndUnits(p);
    // Only the Russian composition is part of property 1; the Ukrainian one follows as property
    // 13. A reader has to take both properties to get the whole text.
    StrToStream(p, Sostav[0]);
    for (double v : {A, B, k1, k2, MinO, MaxO})
        p.WriteDouble(v);
    p.WriteInt32(VidZatrat);
    w.Put(1);
    Proc->SaveToStream(p);
    w.Put(2);
    CollProc->SaveToStream(p);
    w.Put(3);
    StrToStream(p, Category[0]);
    StrToStream(p, Category[1]);
    w.Put(4);
    w.PutDouble(5, k4);
    w.PutByte(6, VidIzisk);
    p.WriteByte(IziskType);
    // The number of prices is not stored. The reader runs over the same bounds, so moving either
    // end of the range changes the layout of property 7.
    for (int t = tpIzskPolev; t <= tpIzskLab; ++t)
        p.WriteDouble(CenaIzisk[t]);
    w.Put(7);
    AVars->SaveToStream(p);
    w.Put(8);
    w.PutStr(9, FormulaCalc);
    p.WriteDouble(SumZP);
    p.WriteDouble(Trud);
    w.Put(10);
    ProjPart->SaveToStream(p);
    w.Put(11);
    StrToStream(p, FObosnovPrint[0]);
    StrToStream(p, FObosnovPrint[1]);
    w.Put(12);
    w.PutStr(13, Sostav[1]);
    w.End();
}

void TIBRascenkaUa::ReadV7(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            ReadNamesAndUnits(p);
            Sostav[0] = StrFromStream(p);
            A = p.ReadDouble();
            B = p.ReadDouble();
            k1 = p.ReadDouble();
            k2 = p.ReadDouble();
            MinO = p.ReadDouble();
            MaxO = p.ReadDouble();
            // Four bytes are read here, while the survey kind and survey type below take one byte
            // each, as WriteV7 put them. All three are checked against their range, and a bad
            // value becomes the "none" of its kind.
            VidZatrat = StoredVidZatrat(p.ReadInt32(), FObosnov);
            break;
        case 2:
            Proc->LoadFromStream(p);
            break;
        case 3:
            CollProc->LoadFromStream(p);
            break;
        case 4:
            Category[0] = StrFromStream(p);
            Category[1] = StrFromStream(p);
            break;
        case 5:
            k4 = p.ReadDouble();
            break;
        case 6:
            VidIzisk = StoredVidIzisk(p.ReadByte(), FObosnov);
            break;
        case 7:
            IziskType = StoredIziskType(p.ReadByte(), FObosnov);
            for (int t = tpIzskPolev; t <= tpIzskLab; ++t)
                CenaIzisk[t] = p.ReadDouble();
            break;
        case 8:
            AVars->LoadFromStream(p);
            break;
        case 9:
            FormulaCalc = StrFromStream(p);
            break;
        case 10:
            SumZP = p.ReadDouble();
            Trud = p.ReadDouble();
            break;
        case 11:
            ProjPart->LoadFromStream(p);
            break;
        case 12:
            FObosnovPrint[0] = StrFromStream(p);
            FObosnovPrint[1] = StrFromStream(p);
            break;
        case 13:
            Sostav[1] = StrFromStream(p);
            break;
        default:
            break;
        }
    }
}

void TIBRascenkaUa::WriteArchive(TStream &stream) { WriteArchiveForm(stream, afStandard); }

void TIBRascenkaUa::ReadArchive(TStream &stream) { ReadArchiveForm(stream, afStandard); }

// ---------------------------------------------------------------------------
// TIBRascenkaKonstMetal

TIBRascenkaKonstMetal::TIBRascenkaKonstMetal() : TIBRascenkaParent(ctRascKonstMetal) {}

void TIBRascenkaKonstMetal::ClearRasc()
{
    for (int l = 0; l < 2; ++l) {
        SetName(l, QString());
        ObjNorm[l].clear();
        EdIzm[l].clear();
    }
    // -1 stands for no group chosen, since 0 is a valid index of the cost table.
    GrNovizni = GrHard = -1;
    for (auto &row : Sum)
        std::fill(std::begin(row), std::end(row), 0.0);
    TIBRascenkaParent::ClearRasc();
}

void TIBRascenkaKonstMetal::Assign(TIBRascenkaKonstMetal &source)
{
    if (&source == this)
        return;
    // The stream holds neither the basis code nor the coefficients, price level or lists of the
    // base, so the code is copied here and the others stay. No clearing is needed first: WriteV7
    // puts the names, texts, groups and all costs into its one property, and reading it replaces
    // them.
    FObosnov = source.FObosnov;
    CopyRecordFrom(source);
}

double TIBRascenkaKonstMetal::GetCost(int novelty, int complexity) const
{
    // Cell (4, 5) is the last one of the table; (5, 0) is already outside and gives -1, so a
    // caller can tell a missing cell from a cost of 0.
    return InCostTable(novelty, complexity) ? Sum[novelty][complexity] : -1;
}

void TIBRascenkaKonstMetal::SetCost(int novelty, int complexity, double value)
{
    if (InCostTable(novelty, complexity))
        Sum[novelty][complexity] = value;
}

void TIBRascenkaKonstMetal::SaveToArchive(TStream &stream) { WriteArchiveForm(stream, afMetal); }

void TIBRascenkaKonstMetal::LoadFromArchive(TStream &stream)
{
    // Name lookup takes this method only when the record is held as a metal record, and an archive
    // must be read back through the same type it was written through, because the two forms lay
    // out property 1 differently.
    ClearRasc();
    ReadArchiveForm(stream, afMetal);
}

// Unlike the base, the key is the full code. SaveToStreamV7 and LoadFromStreamV7 both reach it
// through the virtual call.
QString TIBRascenkaKonstMetal::CipherKey() const { return FObosnov; }

void TIBRascenkaKonstMetal::WriteV7(TStream &stream)
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    for (const QString &s : {GetName(0), GetName(1), ObjNorm[0], ObjNorm[1], EdIzm[0], EdIzm[1]})
        StrToStream(p, s);
    p.WriteInt32(GrNovizni);
    p.WriteInt32(GrHard);
    // The costs follow one another without indexes: cell [1][2] is value 1 * 6 + 2 = 8, counted
    // from 0. Changing NoviznaCount or HardCount therefore changes the stored layout.
    for (const auto &row : Sum)
        for (double v : row)
            p.WriteDouble(v);
    w.Put(1);
    w.End();
}

void TIBRascenkaKonstMetal::ReadV7(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        // The next property is fetched in the loop header, so continue passes over an unknown one
        // and cannot stall.
        if (code != 1)
            continue;
        SetName(0, StrFromStream(p));
        SetName(1, StrFromStream(p));
        for (QString *s : {&ObjNorm[0], &ObjNorm[1], &EdIzm[0], &EdIzm[1]})
            *s = StrFromStream(p);
        GrNovizni = p.ReadInt32();
        GrHard = p.ReadInt32();
        for (auto &row : Sum)
            for (double &v : row)
                v = p.ReadDouble();
    }
}

// ---------------------------------------------------------------------------
// Free functions

bool ReadObosnovDiap(const QString &text, QStringList &low, QStringList &high)
{
    // "\r\n" stands first so that it counts as one break. Matched as two, it would put an empty
    // line, and with it an extra range, between every two lines.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QChar fill(0x044F); // "я", code 255 of Windows-1251
    // Trimming removes blank lines at both ends, but one in the middle still yields a pair, and so
    // does an empty text, which splits into a single empty line.
    for (const QString &line : text.trimmed().split(lineBreak)) {
        const qsizetype star = line.indexOf(QChar('*'));
        const QString first = star < 0 ? line : line.left(star);
        // Without a star both ends come from the same line. Only the first star divides, so "a*b"
        // gives "a" and "b".
        const QString last = star < 0 ? line : line.mid(star + 1);
        // One entry goes into each list per line, so low and high stay in step by index if they
        // had equal length on entry.
        low << TObosnovVEZ::MakeFullObosnov(first);
        high << TObosnovVEZ::FillObosnovYa(TObosnovVEZ::MakeFullObosnov(last), fill);
    }
    return true;
}

std::unique_ptr<TIBRascenkaParent> LoadIBRasc(int32_t ct, int32_t tpBase, const QString &bookShifr,
                                               const QByteArray &blob, const QString &obosnov, int32_t tpBookValue)
{
    std::unique_ptr<TIBRascenkaParent> record;
    int32_t kind = ct;
    // Kinds 7 and -1 keep their number in CT although the class is the standard one. The kind is
    // replaced only in the default branch, where the basis code decides.
    switch (ct) {
    case ctRascStandard:
    case 7:
    case ctRascNone:
        record = std::make_unique<TIBRascenkaUa>(ct);
        break;
    case ctRascKonstMetal:
        record = std::make_unique<TIBRascenkaKonstMetal>();
        break;
    case ctRascObserve:
        record = std::make_unique<TIBRascenkaObserve>();
        break;
    default:
        // For example, a row of kind 9 whose code belongs to book family 5 becomes an inspection
        // record, and its CT is set to 5, not 9.
        switch (TObosnovVEZ::GetTPBook(TObosnovVEZ::MakeFullObosnov(obosnov))) {
        case 5:
            kind = ctRascObserve;
            record = std::make_unique<TIBRascenkaObserve>();
            break;
        case 6:
            kind = ctRascKonstMetal;
            record = std::make_unique<TIBRascenkaKonstMetal>();
            // The metal constructor leaves the groups and coefficients at 0. The clearing makes
            // them -1 and 1, which is what remains when the row has no blob.
            record->ClearRasc();
            break;
        default:
            kind = ctRascStandard;
            record = std::make_unique<TIBRascenkaUa>(kind);
            record->ClearRasc();
            break;
        }
    }
    record->CT = kind;
    record->TPBASE = tpBase;
    // This must come before the blob is read, because CipherKey is made from this code.
    record->setObosnov(obosnov);
    // A negative value means the caller has no book type, and the field keeps its 0.
    if (tpBookValue >= 0)
        record->tpBook = tpBookValue;
    // A row without a blob still gives a record, with its kind, codes and the starting values of
    // its class. Exceptions of the read go on to the caller, and the unfinished record is
    // released.
    if (!blob.isEmpty()) {
        TMemoryStream s(blob);
        record->LoadFromStreamV7(s, true);
    }
    // The V7 streams of the three classes made here do not hold the book code, so it comes from
    // the caller's row.
    record->SetObosnovShifr(bookShifr);
    return record;
}

QByteArray IBRascToBlob(TIBRascenkaParent &record)
{
    TMemoryStream s;
    // Throws for a record of kind -1 or with a blank basis code, so a caller never gets a partial
    // blob.
    record.SaveToStreamV7(s, true);
    return s.Bytes();
}
