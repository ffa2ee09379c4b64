// The list of additional-cost lines: storage, ordering, look-ups, the
// closing lines and the syntax check of a line.

#include "UClassDopzatrati.h"

#include "Calculator.h"
#include "Translation.h"
#include "UtilSaveStream.h"

#include <algorithm>

namespace {

// Levels 101 to 499 and those above 1000 stay put; 100, 500 and 1000 may move.
bool isMovableLevel(int level) { return !((level > 100 && level < 500) || level > 1000); }
bool isSurveyLevel(int level) { return level >= 100 && level < 500; }

// The variable captions that every line may use (GetListVars).
const QString kConstRaschShow[2][2] = {
    {QStringLiteral("Сумма по смете"), QStringLiteral("Итого по смете")},
    {QStringLiteral("Сума за кошторисом"), QStringLiteral("Разом за кошторисом")},
};

} // namespace

void TCollDopZatrati::Clear()
{
    FItem.clear();
    KoeffDC = 1.0;
}

TDopZatrati *TCollDopZatrati::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? FItem[static_cast<size_t>(index)].get() : nullptr;
}

// A Num of -1 marks a line without a number and takes the index; any other Num is kept, so numbers
// can repeat until ReNum.
void TCollDopZatrati::TakeLine(TDopZatrati &line, int index)
{
    line.Parent = this;
    if (line.Num == -1)
        line.Num = index;
}

int TCollDopZatrati::Add(std::unique_ptr<TDopZatrati> line)
{
    if (FItem.size() == FItem.capacity())
        FItem.reserve(FItem.size() + static_cast<size_t>(std::max(StepArr, 1)));
    const int index = GetCount();
    TakeLine(*line, index);
    FItem.push_back(std::move(line));
    return index;
}

// An index outside the list, -1 included, appends; the result is the place really taken. Num of
// the lines behind is left alone.
int TCollDopZatrati::Insert(int index, std::unique_ptr<TDopZatrati> line)
{
    if (index < 0 || index >= GetCount())
        return Add(std::move(line));
    TakeLine(*line, index);
    FItem.insert(FItem.begin() + index, std::move(line));
    return index;
}

int TCollDopZatrati::AddNew(const TDopZatrati &line)
{
    auto copy = std::make_unique<TDopZatrati>();
    copy->AssignEx(line);
    return Add(std::move(copy));
}

void TCollDopZatrati::Delete(int index)
{
    if (index >= 0 && index < GetCount())
        FItem.erase(FItem.begin() + index);
}

bool TCollDopZatrati::DeleteByVarName(const QString &varName)
{
    const int index = GetIndexByNameVar(varName, -1);
    if (index < 0)
        return false;
    Delete(index);
    return true;
}

std::unique_ptr<TDopZatrati> TCollDopZatrati::Remove(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    std::unique_ptr<TDopZatrati> line = std::move(FItem[static_cast<size_t>(index)]);
    FItem.erase(FItem.begin() + index);
    line->Parent = nullptr;
    return line;
}

// Copies through a memory stream. The source is saved, and its FDigCount read, before Clear, so
// assigning a list to itself keeps its lines. FDigCount travels separately because the stream
// holds only the line count and the lines.
void TCollDopZatrati::Assign(const TCollDopZatrati &source)
{
    TMemoryStream s;
    source.SaveToStream(s);
    const uint8_t digits = source.FDigCount;
    Clear();
    s.Rewind();
    LoadFromStream(s);
    FDigCount = digits;
}

int TCollDopZatrati::GetIndexByObject(const TDopZatrati *line) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[static_cast<size_t>(i)].get() == line)
            return i;
    return -1;
}

int TCollDopZatrati::GetIndexByNameVar(const QString &varName, int version) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const TDopZatrati &d = *FItem[static_cast<size_t>(i)];
        if (d.FNameVar == varName && (version < 0 || d.DzVer == version))
            return i;
    }
    return -1;
}

void TCollDopZatrati::AddVsego(const QString &nameRu, const QString &nameUa)
{
    Dopzat_AppendVsego(*this, nameRu, nameUa);
}

// Reuses a closing line found under the current or the old name, leaving it at its place;
// otherwise a new one is appended. fresh is set only for a new line, so an existing one is not
// added twice.
void Dopzat_AppendVsego(TCollDopZatrati &list, const QString &nameRu, const QString &nameUa)
{
    int index = list.GetIndexByNameVar(dzTotalLineVar);
    if (index < 0)
        index = list.GetIndexByNameVar(dzTotalLineVarOld);
    std::unique_ptr<TDopZatrati> fresh;
    TDopZatrati *line = list.GetItem(index);
    if (!line) {
        fresh = std::make_unique<TDopZatrati>();
        fresh->SetNameVar(dzTotalLineVar);
        line = fresh.get();
    }
    line->Level = 1000;
    // The Russian name decides for both: without it nameUa is ignored and both defaults are used.
    const bool given = !nameRu.isEmpty();
    line->Name[0] = given ? nameRu : QStringLiteral("Итого");
    line->Name[1] = given ? nameUa : QStringLiteral("Всього");
    line->SetFormula(QStringLiteral("TOTAL_ESTIMATE_ = TOTAL_ESTIMATE;"));
    line->TypeWizard = 2;
    if (fresh)
        list.Add(std::move(fresh));
}

void Dopzat_NeoblagNDS_Add(TCollDopZatrati &list, const QString &nameRu, const QString &nameUa)
{
    int place = -1;
    // The order of names is a priority, not a position: if ЕН3 and ЕН10 both exist, a new line
    // goes before ЕН3, even when ЕН10 stands earlier. With none found, place stays -1 and Insert
    // appends.
    for (const QString &name : {QStringLiteral("ЕН6"), QStringLiteral("ЕН3"), dzVatVar, QStringLiteral("ЕН10")}) {
        place = list.GetIndexByNameVar(name);
        if (place >= 0)
            break;
    }
    std::unique_ptr<TDopZatrati> fresh;
    TDopZatrati *line = list.GetItem(list.GetIndexByNameVar(dzExclusVatLineVar));
    if (!line) {
        fresh = std::make_unique<TDopZatrati>();
        fresh->SetNameVar(dzExclusVatLineVar);
        line = fresh.get();
    }
    const bool given = !nameRu.isEmpty();
    line->Name[0] = given ? nameRu : QStringLiteral("Сумма, необлагаемая НДС");
    line->Name[1] = given ? nameUa : QStringLiteral("Сума, яка не оподатковується ПДВ");
    line->SetFormula(QStringLiteral("EXCLUS_VAT_ = EXCLUS_VAT;"));
    line->TypeWizard = 2;
    if (fresh)
        list.Insert(place, std::move(fresh));
}

void Dopzat_NeoblagNDS_Del(TCollDopZatrati &list) { list.DeleteByVarName(dzExclusVatLineVar); }

bool TCollDopZatrati::IsVarVsegoExist() const
{
    return GetIndexByNameVar(dzTotalLineVar) >= 0 || GetIndexByNameVar(dzTotalLineVarOld) >= 0;
}

bool TCollDopZatrati::IsVarNameValide(const QString &varName) const { return GetIndexByNameVar(varName) < 0; }

// Takes the lowest free number: with ПП1 and ПП3 in use the result is ПП2. If all 10000 names are
// taken it returns a fixed text that is not checked for being free.
QString TCollDopZatrati::GetNextVarName() const
{
    for (int n = 1; n <= 10000; ++n) {
        const QString name = QStringLiteral("ПП") + QString::number(n);
        if (IsVarNameValide(name))
            return name;
    }
    return QStringLiteral("OUTOFCOUNT");
}

void TCollDopZatrati::RenameVar(const QString &oldName, const QString &newName)
{
    for (auto &line : FItem)
        line->SetFormula(RenameVarInFormula(line->FFormula, oldName, newName));
}

void TCollDopZatrati::SortByLevel2()
{
    if (GetCount() < 2)
        return;
    auto key = [](const std::unique_ptr<TDopZatrati> &d) {
        // Level fills the upper 16 bits and Num the lower: level 10 with Num 3 gives 10 * 65536 +
        // 3 = 655363. A Num of -1 becomes 65535 and so sorts last in its level. The 64-bit cast
        // keeps levels from 32768 up from overflowing.
        return (static_cast<int64_t>(d->Level & 0xFFFF) << 16) + (d->Num & 0xFFFF);
    };
    std::stable_sort(FItem.begin(), FItem.end(), [&](const auto &a, const auto &b) { return key(a) < key(b); });
}

int TCollDopZatrati::ReNum()
{
    for (int i = 0; i < GetCount(); ++i)
        FItem[static_cast<size_t>(i)]->Num = i;
    return GetCount();
}

// Shifts the lines between by one: in A B C D, 1 to 3 gives A C D B and 3 to 1 gives A D B C.
// Indices are not checked, so the caller must pass valid ones.
void TCollDopZatrati::MoveTo(int from, int to)
{
    auto first = FItem.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
}

int TCollDopZatrati::MoveDown(int index) { return MoveInGroup(index, 1); }

int TCollDopZatrati::MoveUp(int index) { return MoveInGroup(index, -1); }

int TCollDopZatrati::MoveInGroup(int index, int step)
{
    const bool down = step > 0;
    if (down ? (index < 0 || index >= GetCount() - 1) : (index <= 0 || index > GetCount() - 1))
        return -1;
    const int level = GetItem(index)->Level;
    if (!isMovableLevel(level))
        return -1;
    // A line passes one neighbour of its own level, or a whole group of
    // survey lines; it stops at the ordinary lines beyond the group (below:
    // level 500, above: level 10) and never passes the closing line.
    int target = -1, block = -1;
    for (int j = index + step; j >= 0 && j < GetCount(); j += step) {
        const int l = GetItem(j)->Level;
        if (l == level) {
            target = j;
            break;
        }
        if (isSurveyLevel(l)) {
            target = block = j;
        } else if (l == (down ? 500 : 10)) {
            target = j;
            break;
        } else if (down && l == 1000) {
            target = j - 1;
            break;
        }
    }
    if (target == -1 || target == index)
        return -1;
    // block is the last survey line passed. A target beyond it is pulled back one step, so the
    // line lands next to the group and not past the ordinary line that ended the scan.
    if (block != -1 && target != block)
        target -= step;
    MoveTo(index, target);
    // Without the new level SortByLevel2 would put the line back on its former side of the group.
    if (block != -1)
        GetItem(target)->Level = down ? 500 : 10;
    ReNum();
    return target;
}

// Appends to the list, without clearing it, the two estimate totals and the lines up to this one.
// For the first line without addCurrent, last is -1 and only the totals are added. False means a
// null list or an unknown name.
bool TCollDopZatrati::GetListVars(const QString &varName, QStringList *list, bool addCurrent, int lang) const
{
    const int index = GetIndexByNameVar(varName);
    if (!list || index < 0)
        return false;
    const int l = lang == 1 ? 1 : 0;
    list->append(QStringLiteral("SUM_ESTIMATE = ") + kConstRaschShow[l][0]);
    list->append(QStringLiteral("TOTAL_ESTIMATE = ") + kConstRaschShow[l][1]);
    const int last = addCurrent ? index : index - 1;
    for (int i = 0; i <= last; ++i) {
        const TDopZatrati &d = *GetItem(i);
        if (!d.FNameVar.trimmed().isEmpty())
            list->append(d.FNameVar + QStringLiteral(" = ") + d.Name[l]);
    }
    return true;
}

QString TCollDopZatrati::CheckSpell(const QString &lineVarName, const QString &paramName) const
{
    const int index = GetIndexByNameVar(lineVarName);
    if (index < 0)
        return Tr(QStringLiteral("Ошибка в имени переменной"));
    return CheckSpell(index, paramName);
}

// Parses the line without calculating it and returns the first error, or an empty text if there is
// none. Parameter checks stop at target: with v1 rows A, B, C and target B, C is not looked at. A
// target found in v1 also leaves v2 out, but a formula text is checked in either case.
QString TCollDopZatrati::CheckSpell(int index, const QString &target) const
{
    const TDopZatrati *line = GetItem(index);
    if (!line)
        return Tr(QStringLiteral("Ошибка проверки синтаксиса формулы"));

    Parametr prm;
    InitDopzatratiNull(prm);
    // Only lines above this one are registered, so a name that is defined further down and not
    // predefined is reported as an error. All suffixes are added, whether or not the line lists
    // them.
    for (int i = 0; i < index; ++i) {
        const QString name = GetItem(i)->FNameVar.trimmed();
        prm.add(name, false, 0);
        for (const QString &suffix : dzNameSuf)
            prm.add(name + suffix, false, 0);
    }

    // One check: the expression must tokenise against the names known so
    // far; the name then becomes known.
    QString error;
    auto check = [&](const QString &expression, const QString &name) {
        SyntaxCheck(expression.trimmed(), &prm, true, error);
        if (!error.isEmpty())
            return false;
        prm.add(name.trimmed(), false, 0);
        return true;
    };
    auto checkParams = [&](const TParamList &params, bool &reachedTarget) {
        for (int i = 0; i < params.Count(); ++i) {
            const TItemParam &p = *params.GetItemPrm(i);
            if (p.VarName().trimmed().isEmpty())
                continue;
            if (!check(p.Formula(), p.VarName()))
                return false;
            if (p.VarName() == target) {
                reachedTarget = true;
                return true;
            }
        }
        return true;
    };

    bool targetIsInput = false;
    if (!checkParams(line->v1, targetIsInput))
        return error.trimmed();
    if (line->TypeZ == 0) {
        const QStringList statements = line->FFormula.trimmed().split(QChar(';'));
        for (const QString &statement : statements) {
            if (IsCommentLine(statement))
                continue;
            const qsizetype eq = statement.indexOf(QChar('='));
            const QString name = eq < 0 ? QString() : statement.left(eq);
            // Statements without "=" or without a name pass unchecked.
            if (name.trimmed().isEmpty())
                continue;
            if (!check(statement.mid(eq + 1), name))
                return error.trimmed();
        }
    } else if (line->TypeZ == 1 && !targetIsInput) {
        bool reached = false;
        if (!checkParams(line->v2, reached))
            return error.trimmed();
    }
    return QString();
}

// Gives the names of all lines a zero, so a formula can read a line that Calc skips or has not
// reached.
void TCollDopZatrati::IniVariablesZero(Parametr &prm) const
{
    for (const auto &line : FItem) {
        prm.add(line->FNameVar, false, 0);
        for (const TDopZatratiSuf &suf : line->FItem)
            prm.add(line->FNameVar + suf.NameVar, false, 0);
    }
}

void TCollDopZatrati::SaveToStream(TStream &stream) const
{
    stream.WriteInt32(GetCount());
    for (const auto &line : FItem)
        line->SaveToStream(stream);
}

// With nothing left in the stream the list stays as it is; otherwise it is replaced. Add sets
// Parent and numbers the lines that were read with a Num of -1.
void TCollDopZatrati::LoadFromStream(TStream &stream)
{
    if (stream.Remaining() <= 0)
        return;
    Clear();
    const int32_t count = stream.ReadInt32();
    for (int32_t i = 0; i < count; ++i) {
        auto line = std::make_unique<TDopZatrati>();
        line->LoadFromStream(stream);
        Add(std::move(line));
    }
}
