/*
 * Maintains survey calculation lines in a cost list. For the two report lines, OtchetLine finds or
 * builds the line, and the group and box setters then add or remove coefficients taken from a
 * fixed table; a message from the model becomes an exception. TIziskRaschetChoice holds its own
 * copy of a line per registry entry, so edits and ticks stay apart from the source list.
 * UpdateRaschetList carries the outcome into a destination list, deletions first.
 */
#include "UIziskOtchetCalc.h"

#include "Translation.h"
#include "UDopZatratiWork.h"
#include "UDopzatIzisk.h"

namespace {

const QString kGeolog = QStringLiteral("ГЕОЛОТЧЕТ");
const QString kGeodez = QStringLiteral("ГЕОДЕЗОТЧЕТ");

// The coefficients of the notes of the price tables.
struct TOtchetKoef {
    TOtchetType Type;
    const char16_t *Var;
    const char16_t *Value;
    const char16_t *Note; // "table п.N"
};
const TOtchetKoef kKoefs[] = {
    {otGeodez, u"К1_1", u"1.15", u"86 п.1"}, {otGeodez, u"К1_2", u"1.25", u"86 п.1"},
    {otGeodez, u"К2", u"0.5", u"86 п.2"},    {otGeodez, u"К3_1", u"1.2", u"86 п.3"},
    {otGeodez, u"К3_2", u"1.15", u"86 п.3"}, {otGeodez, u"К3_3", u"1.1", u"86 п.3"},
    {otGeolog, u"К1", u"1.1", u"311 п.1"},   {otGeolog, u"К2_1", u"1.3", u"311 п.2"},
    {otGeolog, u"К2_2", u"1.6", u"311 п.2"}, {otGeolog, u"К3_1", u"1.2", u"86 п.4"},
    {otGeolog, u"К3_2", u"1.3", u"86 п.4"},
};

// Builds a fresh parameter from the table row that matches both type and variable. The type
// matters because names repeat: "К3_2" is 1.15 for geodesy and 1.3 for geology. A pair outside the
// table throws.
std::unique_ptr<TItemParam> KoefParam(TOtchetType type, const QString &var)
{
    for (const TOtchetKoef &k : kKoefs) {
        if (k.Type != type || QString::fromUtf16(k.Var) != var)
            continue;
        auto p = std::make_unique<TItemParam>();
        p->SetVarName(var);
        p->SetFormula(QString::fromUtf16(k.Value));
        const QString note = QString::fromUtf16(k.Note);
        p->Name[0] = QStringLiteral("Коэффициент СЦИР прим. к табл. ") + note;
        p->Name[1] = QStringLiteral("Коефіціент ЗЦВР прим. до табл. ") + note;
        return p;
    }
    throw EPIRExceptions(Tr(QStringLiteral("Ошибка при обращении к переменной ")) + var);
}

void Raise(const QString &message)
{
    if (!message.isEmpty())
        throw EPIRExceptions(message);
}

void AddKoef(TDopZatrati &line, TOtchetType type, const QString &var, const QString &prefix)
{
    QString message;
    line.AddKoef(KoefParam(type, var), prefix, message);
    Raise(message);
}

void DelKoef(TDopZatrati &line, const QString &var)
{
    // Removing a coefficient that the line lacks is no error, so callers may clear without asking
    // first.
    if (line.GetV1ItemIndex(var) < 0)
        return;
    QString message;
    line.DelKoef(var, false, message);
    Raise(message);
}

} // namespace

QString OtchetLineVar(TOtchetType type)
{
    return type == otGeolog ? kGeolog : kGeodez;
}

TDopZatrati &OtchetLine(TCollDopZatrati &list, TOtchetType type)
{
    // A missing line gives a negative index, and GetItem answers that with null.
    if (TDopZatrati *line = list.GetItem(list.GetIndexByNameVar(OtchetLineVar(type))))
        return *line;
    auto line = std::make_unique<TDopZatrati>();
    if (type == otGeolog)
        InitGeologOtchet(*line);
    else
        InitGeodezOtchet(*line);
    // The reference is taken before the pointer is moved; the object itself stays at its address
    // when the list takes ownership.
    TDopZatrati &ref = *line;
    list.Add(std::move(line));
    if (list.GetCount() == 1)
        list.AddVsego(DzTotalFirstNameRu, DzTotalFirstNameUa);
    return ref;
}

int OtchetGroupItem(const TDopZatrati &line, const QString &prefix)
{
    for (int i = 0; i < line.v1.Count(); ++i) {
        const QString &var = line.v1.Item(i)->VarName();
        // The digits after the prefix are the item: "К3_2" with prefix "К3_" gives 2. The length
        // test passes over a name that is just the prefix.
        if (var.startsWith(prefix) && var.size() > prefix.size())
            return var.mid(prefix.size()).toInt();
    }
    return 0;
}

void SetOtchetGroup(TDopZatrati &line, TOtchetType type, const QString &prefix, int item)
{
    if (type == otGeodez && line.GetV2ItemIndex(kGeodez) < 0)
        return;
    if (item == 0) {
        // The variable to delete is rebuilt from the item now in force, as the caller passes only
        // 0.
        if (const int current = OtchetGroupItem(line, prefix); current > 0)
            DelKoef(line, prefix + QString::number(current));
        return;
    }
    AddKoef(line, type, prefix + QString::number(item), prefix);
}

bool OtchetBox(const TDopZatrati &line, const QString &var)
{
    return line.GetV1ItemIndex(var) >= 0;
}

void SetOtchetBox(TDopZatrati &line, TOtchetType type, const QString &var, bool on)
{
    if (!on) {
        DelKoef(line, var);
        return;
    }
    // Ticking a box that is already set must not add its coefficient a second time.
    if (OtchetBox(line, var))
        return;
    // "К2_1" and "К2_2" are one group: the other one goes first.
    const QString group = QStringLiteral("К2_");
    // The prefix makes AddKoef treat the coefficient as one of a group. "К2_1" passes "К2_", while
    // "К1" and the geodesy "К2" pass an empty prefix and stand alone.
    AddKoef(line, type, var, var.startsWith(group) ? group : QString());
}

TIziskRaschetChoice::TIziskRaschetChoice(const TCollDopZatrati &source)
{
    for (const TIziskRaschItem &item : dzIziskRasch) {
        TRow row;
        row.Line = std::make_unique<TDopZatrati>();
        // The lookup takes the version along with the name, so a line of another version leaves
        // this row unticked with a newly built line.
        if (const TDopZatrati *own = source.GetItem(source.GetIndexByNameVar(item.VarName, item.Ver))) {
            row.Line->Assign(*own);
            row.Ticked = true;
        } else {
            InitIzisk(item.VarName, row.Line.get(), item.Ver);
        }
        FRows.push_back(std::move(row));
    }
}

void TIziskRaschetChoice::SetTicked(int row, bool ticked)
{
    FRows[row].Ticked = ticked;
    const QString var = FRows[row].Line->NameVar();
    // Ticking the row again does not take the name out. UpdateRaschetList then deletes the old
    // line and adds the row's copy anew.
    if (!ticked && !FForDel.contains(var))
        FForDel << var;
}

void TIziskRaschetChoice::GetSelectedDopzat(TCollDopZatrati &selected) const
{
    selected.Clear();
    for (const TRow &row : FRows)
        if (row.Ticked)
            selected.AddNew(*row.Line);
}

void TIziskRaschetChoice::UpdateRaschetList(TCollDopZatrati &dest) const
{
    TCollDopZatrati selected;
    GetSelectedDopzat(selected);
    // Runs before the copying below, since a row ticked again is in both lists and would otherwise
    // be deleted right after it was written. The inner loop repeats because several lines may
    // share the variable.
    for (const QString &var : FForDel)
        while (dest.DeleteByVarName(var)) {
        }
    for (int i = 0; i < selected.GetCount(); ++i) {
        const TDopZatrati *line = selected.GetItem(i);
        if (TDopZatrati *own = dest.GetItem(dest.GetIndexByNameVar(line->NameVar())))
            own->Assign(*line);
        else
            dest.AddNew(*line);
    }
}
