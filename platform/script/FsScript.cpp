// Scripts, classes, registrations and the process-wide global unit.
#include "FsInternal.h"

#include <algorithm>
#include <atomic>

using namespace fs_detail;

namespace {

// Generations of registrations are drawn from one counter, so the largest
// generation along a chain of scripts changes whenever any of them does.
std::atomic<uint64_t> gGenerations{0};
// fetch_add returns the old count, so the first number drawn is 1 and 0 is never handed out.
// Relaxed order is enough because the counter itself only has to give unique, rising numbers.
uint64_t nextGeneration() { return gGenerations.fetch_add(1, std::memory_order_relaxed) + 1; }

// The last generation drawn for a property added to a class itself.
std::atomic<uint64_t> gClassGeneration{0};

std::atomic<uint64_t> gParseCount{0};

} // namespace

// Counts each parse that Run starts, including one that ends in an error. A Run that reuses its
// program leaves the count as it was.
uint64_t fsParseCount() { return gParseCount.load(std::memory_order_relaxed); }

// ---------------------------------------------------------------------------
// TfsClass

TfsClass::TfsClass(const QString &name, const TfsClass *parent) : FName(name), FParent(parent) {}

void TfsClass::AddProperty(const QString &name, const QString &typeName, TfsGetProp getter, TfsSetProp setter)
{
    // A class does not know which scripts use it, so the new number is shared by them all: every
    // Stamp rises and each script parses again at its next Run.
    gClassGeneration.store(nextGeneration(), std::memory_order_relaxed);
    const QString upper = fsUpperName(name);
    auto prop = std::make_unique<TfsProperty>(TfsProperty{name, upper, typeName, std::move(getter), std::move(setter)});
    if (TfsProperty *old = FByName.value(upper)) {
        *old = std::move(*prop);
        // Overwriting in place keeps the address of the TfsProperty, so pointers already handed
        // out now see the new definition.
        return;
    }
    FByName.insert(upper, prop.get());
    FProps.push_back(std::move(prop));
}

const TfsProperty *TfsClass::OwnProperty(const QString &name) const { return FByName.value(fsUpperName(name)); }

// The walk starts at the class itself, so a class inherits from itself. A null cls gives false.
bool TfsClass::InheritsFrom(const TfsClass *cls) const
{
    for (const TfsClass *c = this; c; c = c->FParent)
        if (c == cls)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Languages, modules and the global unit

namespace {

QHash<QString, TfsLanguage> &languages()
{
    static QHash<QString, TfsLanguage> map;
    return map;
}

// The last language a thread looked up: a pointer into the map, good
// while the map is as it was then.
std::atomic<uint64_t> gLanguagesChanged{0};

// Generation 0 marks an empty memo. fsFindLanguage compares with the counter plus one, so an empty
// memo can't match.
struct TLanguageMemo {
    uint64_t Generation = 0;
    QString Name;
    const TfsLanguage *Language = nullptr;
};

TLanguageMemo &languageMemo()
{
    thread_local TLanguageMemo memo;
    return memo;
}

std::vector<TfsModuleClass> &moduleClasses()
{
    static std::vector<TfsModuleClass> list;
    return list;
}

// The line and column (from 1) of an offset in a text.
QString lineColumn(const QString &text, int32_t pos)
{
    int line = 1;
    qsizetype lineStart = 0;
    // An offset past the end stops the scan at the end of the text, while the column is still
    // counted from the offset as given. In "ab\ncd", offset 4 finds the newline at 2, so lineStart
    // is 3 and the result is "2:2".
    const qsizetype end = std::min<qsizetype>(pos, text.size());
    for (qsizetype i = 0; i < end; ++i) {
        if (text[i] == u'\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return QString::number(line) + QChar(u':') + QString::number(pos - lineStart + 1);
}

// Reads "function Name(a, b : Double; c : Integer) : Double" or a
// procedure heading; false when the text is no such declaration.
bool readDeclaration(const QString &text, TfsScript::TMethod &m)
{
    // The lexer reports bad text by throwing ParseError, which becomes a plain false here. On
    // false, m may be partly filled and has to be thrown away; parameters are appended, so m must
    // also start out empty.
    try {
        Lexer lx(text, true);
        Token t;
        lx.Next(t);
        if (t.Kind != Tok::Keyword || (t.Key != Kw::Function && t.Key != Kw::Procedure))
            return false;
        const bool function = t.Key == Kw::Function;
        lx.Next(t);
        if (t.Kind != Tok::Ident)
            return false;
        m.Name = text.mid(t.Pos, t.Len);
        m.UpperName = t.Text;
        lx.Next(t);
        const auto kindOf = [](const QString &upper) {
            // The result of SimpleType is ignored, so an unknown type name does not reject the
            // declaration; k starts as Variant for that case.
            VType k = VType::Variant;
            SimpleType(upper, k);
            return static_cast<uint8_t>(k);
        };
        if (t.Kind == Tok::LParen) {
            lx.Next(t);
            while (t.Kind != Tok::RParen) {
                // The var or const is skipped and leaves no mark in ParamTypes or ParamKinds.
                if (t.Kind == Tok::Keyword && (t.Key == Kw::Var || t.Key == Kw::Const))
                    lx.Next(t);
                // Names that share a type are counted first, as the type comes after them. "a, b :
                // Double; c : Integer" gives two entries of Double, then one of Integer.
                int names = 0;
                for (;;) {
                    if (t.Kind != Tok::Ident)
                        return false;
                    ++names;
                    lx.Next(t);
                    if (t.Kind != Tok::Comma)
                        break;
                    lx.Next(t);
                }
                if (t.Kind != Tok::Colon)
                    return false;
                lx.Next(t);
                // A type is a single token. A bare "array" is accepted, but "array of Integer" is
                // refused below, where only a semicolon or the closing parenthesis may follow.
                if (t.Kind != Tok::Ident && !(t.Kind == Tok::Keyword && t.Key == Kw::Array))
                    return false;
                for (int i = 0; i < names; ++i) {
                    m.ParamTypes.push_back(text.mid(t.Pos, t.Len));
                    m.ParamKinds.push_back(kindOf(t.Text));
                }
                lx.Next(t);
                if (t.Kind == Tok::Semicolon)
                    lx.Next(t);
                else if (t.Kind != Tok::RParen)
                    return false;
            }
            lx.Next(t);
        }
        if (function) {
            if (t.Kind != Tok::Colon)
                return false;
            lx.Next(t);
            if (t.Kind != Tok::Ident)
                return false;
            m.ResultType = text.mid(t.Pos, t.Len);
            m.ResultKind = kindOf(t.Text);
            lx.Next(t);
        }
        if (t.Kind == Tok::Semicolon)
            lx.Next(t);
        // Anything left after the optional semicolon makes the declaration invalid, including a
        // result type on a procedure.
        return t.Kind == Tok::End;
    } catch (const ParseError &) {
        return false;
    }
}

} // namespace

void fsAddLanguage(const QString &name, const TfsLanguage &language)
{
    // The memos hold pointers into the map, and an insert into a QHash can move its entries.
    // Moving the counter makes each thread look its language up again.
    gLanguagesChanged.fetch_add(1, std::memory_order_relaxed);
    languages().insert(fsUpperName(name), language);
}

void fsRemoveLanguage(const QString &name)
{
    gLanguagesChanged.fetch_add(1, std::memory_order_relaxed);
    languages().remove(fsUpperName(name));
}

const TfsLanguage *fsFindLanguage(const QString &name)
{
    // Every run asks, nearly always for the same name.
    TLanguageMemo &memo = languageMemo();
    const uint64_t generation = gLanguagesChanged.load(std::memory_order_relaxed) + 1;
    // The name is compared exactly as given, so another spelling of the same name just costs a new
    // lookup. A failed lookup is remembered too, as a null Language, until a language is added or
    // removed.
    if (memo.Generation == generation && memo.Name == name)
        return memo.Language;
    const auto it = languages().constFind(fsUpperName(name));
    memo = {generation, name, it == languages().constEnd() ? nullptr : &*it};
    return memo.Language;
}

TfsScript &fsGlobalUnit()
{
    static TfsScript unit;
    // Initialising a static runs the lambda once, on the first call, so TObject is there before a
    // caller sees the unit.
    static const bool rooted = [] {
        unit.AddClass(QStringLiteral("TObject"), QString());
        return true;
    }();
    (void)rooted;
    return unit;
}

void fsRebuildGlobalUnit()
{
    TfsScript &unit = fsGlobalUnit();
    // Clear destroys the unit's classes, so TfsClass pointers taken from it earlier must not be
    // used after this. TObject goes as well and is put back before the modules are made, since
    // their classes may name it as parent.
    unit.Clear();
    unit.AddClass(QStringLiteral("TObject"), QString());
    for (TfsModuleClass make : moduleClasses())
        unit.AddModule(make(unit));
}

// Only records the module; it is made at the next fsRebuildGlobalUnit, in the order of
// registration.
void fsAddModuleClass(TfsModuleClass module) { moduleClasses().push_back(module); }

void fsRemoveModuleClass(TfsModuleClass module)
{
    auto &list = moduleClasses();
    list.erase(std::remove(list.begin(), list.end(), module), list.end());
}

// ---------------------------------------------------------------------------
// TfsScript

TfsScript::TfsScript(TfsScript *parent) : FParent(parent), FGeneration(nextGeneration()) {}

TfsScript::~TfsScript() { Clear(); }

void TfsScript::Changed() { FGeneration = nextGeneration(); }

void TfsScript::SetParent(TfsScript *parent)
{
    FParent = parent;
    // Needed because Stamp takes a maximum. With an own generation of 9, swapping a parent at 3
    // for one at 5 would leave the stamp at 9 and keep a program parsed against the old parent.
    Changed();
}

// A newly drawn generation is larger than those before it, so the maximum moves with a change at
// any level. With 4 here, 7 in the parent and 2 for classes the stamp is 7; a change here then
// draws at least 8.
uint64_t TfsScript::Stamp() const
{
    uint64_t stamp = std::max(FGeneration, gClassGeneration.load(std::memory_order_relaxed));
    for (const TfsScript *s = FParent; s; s = s->FParent)
        stamp = std::max(stamp, s->FGeneration);
    return stamp;
}

// The program goes first, as it refers to what was registered, and the name maps go before the
// lists that own the objects they point to. The parent and the syntax type are kept.
void TfsScript::Clear()
{
    Changed();
    FProgram.reset();
    FProgramCurrent = false;
    FModules.clear();
    FClassProps.clear();
    FGlobals.clear();
    FGlobalByName.clear();
    FMethodByName.clear();
    FMethods.clear();
    FClassByName.clear();
    FClasses.clear();
    Lines.clear();
    ErrorMsg.clear();
    ErrorPos.clear();
}

int TfsScript::AddVariable(const QString &name, const QString &typeName, const TfsValue &value)
{
    // From here until the next Run, variables are read from the added values and no longer from
    // the last program.
    FProgramCurrent = false;
    const QString upper = fsUpperName(name);
    const auto it = FGlobalByName.constFind(upper);
    TGlobal g{name, typeName, value, nullptr, nullptr};
    if (it != FGlobalByName.constEnd()) {
        // The old entry is replaced whole, Instance and Class included, so adding a plain variable
        // over an object drops the object. The index stays the same.
        TGlobal &old = FGlobals[static_cast<size_t>(*it)];
        // Only a new value: a parsed program reads it when it runs.
        if (old.Class || fsUpperName(old.TypeName) != fsUpperName(typeName))
            Changed();
        old = std::move(g);
        return *it;
    }
    Changed();
    const int index = static_cast<int>(FGlobals.size());
    FGlobalByName.insert(upper, index);
    FGlobals.push_back(std::move(g));
    return index;
}

// Draws no generation, since a value is read at the start of a run and does not affect the parse.
// A bad index throws std::out_of_range.
void TfsScript::SetVariableValue(int index, const TfsValue &value)
{
    FProgramCurrent = false;
    TGlobal &g = FGlobals.at(static_cast<size_t>(index));
    g.Value = value;
    // Scripts below this one rebuild an object from Instance and Class, not from Value, so
    // Instance has to follow the new value.
    if (g.Class)
        g.Instance = value.Instance();
}

int TfsScript::AddObject(const QString &name, void *instance, const TfsClass *cls)
{
    const int index = AddVariable(name, cls ? cls->Name() : QString(), TfsValue::Object(instance, cls));
    TGlobal &g = FGlobals[static_cast<size_t>(index)];
    g.Instance = instance;
    g.Class = cls;
    // AddVariable draws no generation when a plain variable of the same type name was there
    // before, yet gaining a class changes how the name is parsed.
    Changed();
    return index;
}

TfsClass *TfsScript::AddClass(const QString &name, const QString &parentName)
{
    const QString upper = fsUpperName(name);
    // An existing class is returned as it is and parentName is then ignored. Only this script is
    // searched, so a class of the same name in a parent script is hidden, not reused.
    if (TfsClass *existing = FClassByName.value(upper))
        return existing;
    // A parent name that is not found gives a null parent, hence a root class, and no error.
    const TfsClass *parent = parentName.isEmpty() ? nullptr : FindClass(parentName);
    Changed();
    FClasses.push_back(std::make_unique<TfsClass>(name, parent));
    FClassByName.insert(upper, FClasses.back().get());
    return FClasses.back().get();
}

TfsClass *TfsScript::FindClass(const QString &name) const { return FindClassUpper(fsUpperName(name)); }

TfsClass *TfsScript::FindClassUpper(const QString &upper) const
{
    for (const TfsScript *s = this; s; s = s->FParent)
        if (TfsClass *c = s->FClassByName.value(upper))
            return c;
    return nullptr;
}

void TfsScript::AddMethod(const QString &declaration, TfsCallMethod handler)
{
    auto m = std::make_unique<TMethod>();
    // Parsed before anything is changed, so a bad declaration throws and leaves the script as it
    // was.
    if (!readDeclaration(declaration, *m))
        throw EfsError(MsgBadDeclaration(declaration));
    m->Handler = std::move(handler);
    Changed();
    if (TMethod *old = FMethodByName.value(m->UpperName)) {
        *old = std::move(*m);
        return;
    }
    FMethodByName.insert(m->UpperName, m.get());
    FMethods.push_back(std::move(m));
}

const TfsScript::TMethod *TfsScript::FindMethod(const QString &upperName) const
{
    for (const TfsScript *s = this; s; s = s->FParent)
        if (const TMethod *m = s->FMethodByName.value(upperName))
            return m;
    return nullptr;
}

// The nearest script wins. The result points into a vector, so adding a variable to the script
// that owns it can leave the pointer dangling.
const TfsScript::TGlobal *TfsScript::FindGlobal(const QString &upperName) const
{
    for (const TfsScript *s = this; s; s = s->FParent) {
        const auto it = s->FGlobalByName.constFind(upperName);
        if (it != s->FGlobalByName.constEnd())
            return &s->FGlobals[static_cast<size_t>(*it)];
    }
    return nullptr;
}

// The property is kept in this script and not in the class, so it is found only from this script
// and those that have it as an ancestor.
void TfsScript::AddClassProperty(const TfsClass *cls, const QString &name, const QString &typeName,
                                 TfsGetProp getter, TfsSetProp setter)
{
    Changed();
    std::shared_ptr<TClassProps> &props = FClassProps[cls];
    if (!props)
        props = std::make_shared<TClassProps>();
    const QString upper = fsUpperName(name);
    auto prop = std::make_unique<TfsProperty>(TfsProperty{name, upper, typeName, std::move(getter), std::move(setter)});
    if (TfsProperty *old = props->ByName.value(upper)) {
        *old = std::move(*prop);
        return;
    }
    props->ByName.insert(upper, prop.get());
    props->Props.push_back(std::move(prop));
}

const TfsProperty *TfsScript::FindProperty(const TfsClass *cls, const QString &name) const
{
    const QString upper = fsUpperName(name);
    // The class is the outer loop: for each class its own property comes first, then those added
    // by this script and its parents, and only then the base class. A property a distant parent
    // script added to a derived class therefore beats one the base class owns.
    for (const TfsClass *c = cls; c; c = c->Parent()) {
        if (const TfsProperty *p = c->OwnProperty(upper))
            return p;
        for (const TfsScript *s = this; s; s = s->FParent) {
            const auto it = s->FClassProps.constFind(c);
            if (it != s->FClassProps.constEnd())
                if (const TfsProperty *p = (*it)->ByName.value(upper))
                    return p;
        }
    }
    return nullptr;
}

void TfsScript::AddModule(std::unique_ptr<TfsRTTIModule> module)
{
    Changed();
    FModules.push_back(std::move(module));
}

bool TfsScript::Reusable(const TProgram &program, uint64_t stamp) const
{
    // Parsed is tested first because the other fields are filled only after a successful parse;
    // the text, the longest comparison, comes last.
    return program.Parsed && program.Stamp == stamp && program.Extended == ExtendedCharset && program.Text == Lines;
}

// The variables of a run: the script's own from their added values, those
// the program declared as after the parse, the parents' read again.
void TfsScript::Prepare(TProgram &p, bool reuse)
{
    if (!reuse) {
        // Added before the parse, so the script's own variables take slots 0 up to FGlobals.size()
        // - 1 in the same order. The reuse path and VariableValue rely on slot and index being
        // equal.
        for (const TGlobal &g : FGlobals) {
            VType type = VType::Variant;
            const TfsClass *cls = g.Class;
            const QString typeUpper = fsUpperName(g.TypeName);
            if (!cls && !SimpleType(typeUpper, type)) {
                cls = FindClassUpper(typeUpper);
                if (cls)
                    type = VType::Object;
            }
            if (g.Class)
                type = VType::Object;
            AddGlobal(p, fsUpperName(g.Name), type, cls, g.Class != nullptr, Coerce(g.Value, type));
        }
        return;
    }
    // The types from the parse still hold, since a changed type draws a new generation and forces
    // a new parse.
    for (size_t i = 0; i < p.Own; ++i)
        p.Globals[i] = Coerce(FGlobals[i].Value, p.GlobalTypes[i]);
    std::copy(p.Initial.begin(), p.Initial.end(), p.Globals.begin() + static_cast<qsizetype>(p.Own));
    // Must follow the copy above, which puts back the parents' values as they were at the parse.
    // The pointers g are still good here: a parent that gains a variable draws a generation, and
    // the program is then not reused.
    for (const auto &[slot, g] : p.ParentGlobals)
        p.Globals[static_cast<size_t>(slot)] = g->Class ? TfsValue::Object(g->Instance, g->Class) : g->Value;
}

bool TfsScript::Run()
{
    ErrorMsg.clear();
    ErrorPos.clear();
    const TfsLanguage *lang = fsFindLanguage(SyntaxType);
    if (!lang) {
        ErrorMsg = MsgUnknownLanguage(SyntaxType);
        return false;
    }
    // Taken before the parse, so something registered while parsing makes the stored stamp too old
    // and the next Run parses again.
    const uint64_t stamp = Stamp();
    const bool reuse = FProgram && Reusable(*FProgram, stamp);
    if (!reuse)
        FProgram = std::make_unique<TProgram>();
    // Set before the parse can fail, so after a failed Run the variables are still looked up in
    // the new program, with whatever it holds by then.
    FProgramCurrent = true;
    TProgram &p = *FProgram;
    try {
        Prepare(p, reuse);
        if (!reuse) {
            gParseCount.fetch_add(1, std::memory_order_relaxed);
            Parse(*this, *lang, p);
            p.Own = FGlobals.size();
            // Keeps the values after the script's own as the parse left them, for Prepare to
            // restore. With 2 added variables and 5 globals in total, Own is 2 and Initial holds 3
            // values.
            p.Initial.assign(p.Globals.begin() + static_cast<qsizetype>(p.Own), p.Globals.end());
            p.Text = Lines;
            p.Extended = ExtendedCharset;
            p.Stamp = stamp;
            // Set last, so a parse that throws leaves a program that Reusable rejects.
            p.Parsed = true;
        }
    } catch (const ParseError &e) {
        ErrorMsg = e.Message;
        ErrorPos = lineColumn(Lines, e.Pos);
        return false;
    } catch (const std::bad_alloc &) {
        ErrorMsg = MsgOutOfMemory();
        return false;
    } catch (const std::exception &e) {
        ErrorMsg = QString::fromStdString(e.what());
        return false;
    }
    int32_t pos = 0;
    if (!Execute(*this, p, ErrorMsg, pos)) {
        ErrorPos = lineColumn(Lines, pos);
        return false;
    }
    return true;
}

bool TfsScript::VariableExists(const QString &name) const
{
    const QString upper = fsUpperName(name);
    // After a Run the names include those the program declared; before it, or once a variable has
    // been added or set, only the names added to this script count.
    return FProgramCurrent ? FProgram->GlobalNames.contains(upper) : FGlobalByName.contains(upper);
}

const TfsValue &TfsScript::VariableValue(int index) const
{
    const auto i = static_cast<size_t>(index);
    // A program whose setup failed early may hold fewer globals than were added, and the added
    // value is then returned. An index outside both throws std::out_of_range.
    return FProgramCurrent && i < FProgram->Globals.size() ? FProgram->Globals[i] : FGlobals.at(i).Value;
}

TfsValue TfsScript::GetVariable(const QString &name) const
{
    const QString upper = fsUpperName(name);
    if (FProgramCurrent) {
        const auto it = FProgram->GlobalNames.constFind(upper);
        // An unknown name gives an empty value, not an error; VariableExists tells the two apart.
        return it == FProgram->GlobalNames.constEnd() ? TfsValue() : FProgram->Globals[static_cast<size_t>(*it)];
    }
    const auto it = FGlobalByName.constFind(upper);
    return it == FGlobalByName.constEnd() ? TfsValue() : FGlobals[static_cast<size_t>(*it)].Value;
}
