// Recursive-descent parser of the script language into the program tree.
// Names are resolved here, once: variables to slots, functions to their
// registrations, properties to their classes where the class is known.
#include "FsInternal.h"
#include "Translation.h"

namespace fs_detail {

// Reads the token stream once, by recursive descent, and writes a tree of nodes that refer to each
// other by index into the vectors of TProgram. The routines for statements and expressions start
// with T on the first token of their construct and return with T on the token after it. Statements
// yield a node index, expressions an Ex that also carries the kind and class known so far. Names
// are looked up in FScopes, innermost first, and become slots at once. A ParseError thrown at any
// depth abandons the parse.
int32_t AddGlobal(TProgram &prog, const QString &upperName, VType type, const TfsClass *cls, bool readOnly,
                  const TfsValue &value)
{
    const auto slot = static_cast<int32_t>(prog.Globals.size());
    // The four vectors run in parallel, so one slot gives value, kind, class and write protection.
    // They have to grow together, or later slots would pair with the wrong entries.
    prog.Globals.push_back(value);
    prog.GlobalTypes.push_back(type);
    prog.GlobalClasses.push_back(cls);
    prog.GlobalReadOnly.push_back(readOnly ? 1 : 0);
    if (!upperName.isEmpty())
        prog.GlobalNames.insert(upperName, slot);
    return slot;
}

namespace {

// Nesting of statements and expressions the parser accepts.
constexpr int MaxDepth = 200;

enum class SymKind : uint8_t { Var, Proc };

// What a name stands for while parsing. Level is the nesting at which it was declared, 0 for the
// whole program, and together with Slot it locates the variable; for procedures Slot indexes
// P.Procs.
struct Sym {
    SymKind Kind = SymKind::Var;
    int Level = 0;
    int32_t Slot = -1; // variable; procedure index for procedures
    VType Type = VType::Variant;
    const TfsClass *Cls = nullptr;
    bool ReadOnly = false;
};

// One layer of visible names: the program, a procedure, or one object of a WITH. WITH layers hold
// no names of their own and are asked for the properties of their object's class instead.
struct Scope {
    int Level = 0;
    int32_t Proc = -1;
    QHash<QString, Sym> Names;
    // A WITH scope: the hidden variable holding the object and its class.
    bool IsWith = false;
    Sym WithVar;
};

// An expression with what is known of it before it runs.
struct Ex {
    // An index, since nodes move when their vector grows. A null Cls means that the class is not
    // known yet, so members cannot be checked while parsing.
    int32_t N;
    VType Type = VType::Variant;
    const TfsClass *Cls = nullptr;
};

// State of one parse. The lexer keeps a reference to script.Lines, and error texts are cut out of
// it as well, so the script's text has to stay unchanged until ParseProgram returns.
class Parser {
public:
    Parser(const TfsScript &script, const TfsLanguage &lang, TProgram &prog)
        : S(script), L(lang), P(prog), Lx(script.Lines, script.ExtendedCharset)
    {
    }

    void ParseProgram();

private:
    // Tokens
    void Next() { Lx.Next(T); }
    bool IsKw(Kw k) const { return T.Kind == Tok::Keyword && T.Key == k; }
    // Codes count from 1 in the order of L.Errors, and the error is placed at the current token.
    // The other form takes a position, for faults noticed after the token in question was passed.
    [[noreturn]] void Fail(int code) const { throw ParseError{Tr(L.Errors[code - 1]), T.Pos}; }
    [[noreturn]] void Fail(const QString &msg, int32_t pos) const { throw ParseError{msg, pos}; }
    void Expect(Tok k, int code)
    {
        if (T.Kind != k)
            Fail(code);
        Next();
    }
    void ExpectKw(Kw k, int code)
    {
        if (!IsKw(k))
            Fail(code);
        Next();
    }
    QString TokenText() const
    {
        return T.Kind == Tok::Ident || T.Kind == Tok::Keyword ? Spelling() : S.Lines.mid(T.Pos, 1);
    }
    // The current token as written.
    QString Spelling() const { return S.Lines.mid(T.Pos, T.Len); }
    QString Spelling(int32_t pos, int32_t len) const
    {
        return S.Lines.mid(pos, len);
    }

    // Tree
    int32_t Add(NK kind, int32_t pos)
    {
        Node n;
        n.Kind = kind;
        n.Pos = pos;
        P.Nodes.push_back(n);
        return static_cast<int32_t>(P.Nodes.size() - 1);
    }
    // The reference holds until the next Add, which may move the vector. That is why fields are
    // set through At(n) after the children exist.
    Node &At(int32_t n) { return P.Nodes[static_cast<size_t>(n)]; }
    int32_t List(const std::vector<int32_t> &items)
    {
        // Children of a node lie in one unbroken run, and the node keeps start and count. Items
        // must be complete before this call, because inner lists append runs of their own to the
        // same vector.
        const auto start = static_cast<int32_t>(P.Lists.size());
        P.Lists.insert(P.Lists.end(), items.begin(), items.end());
        return start;
    }
    int32_t Const(const TfsValue &v, int32_t pos)
    {
        // Equal literals are not shared. Factor relies on this when it negates a constant in
        // place.
        const int32_t n = Add(NK::Const, pos);
        P.Consts.push_back(v);
        At(n).X = static_cast<int32_t>(P.Consts.size() - 1);
        return n;
    }

    struct DepthGuard {
        Parser &Owner;
        explicit DepthGuard(Parser &p) : Owner(p)
        {
            // Statement and Factor count into the same FDepth, so level 201 of the two together
            // stops the parse, which bounds the recursion. When this throws, the destructor does
            // not run; the count no longer matters then, as the parse is over.
            if (++Owner.FDepth > MaxDepth)
                Owner.Fail(MsgTooDeep(), Owner.T.Pos);
        }
        ~DepthGuard() { --Owner.FDepth; }
    };

    // Scopes
    int Level() const { return FCodeLevel; }
    // New variables belong to the nearest procedure or the program, not to a WITH, so a variable
    // first assigned inside a WITH body remains known after it.
    Scope &DeclScope()
    {
        for (auto it = FScopes.rbegin(); it != FScopes.rend(); ++it)
            if (!it->IsWith)
                return *it;
        return FScopes.front();
    }
    Sym DeclareVar(const QString &upper, VType type, const TfsClass *cls, bool readOnly);
    const Sym *FindSym(const QString &upper, const Scope **withScope) const;
    int32_t VarNode(const Sym &s, int32_t pos);

    // Declarations
    void Declarations(std::vector<VarInit> &inits);
    void ConstSection(std::vector<VarInit> &inits);
    void VarSection(std::vector<VarInit> &inits);
    struct TypeSpec {
        VType Type = VType::Variant;
        const TfsClass *Cls = nullptr;
        int32_t Array = -1;
    };
    TypeSpec Type();
    int64_t Bound();
    void ProcDecl(bool isFunction);

    // Statements
    int32_t Statement();
    int32_t Compound();                      // after BEGIN, through END
    std::vector<int32_t> StatementList(Kw end1, Kw end2 = Kw::None);
    int32_t IdentStatement();
    int32_t For();
    int32_t Case();
    int32_t Try();
    int32_t With();

    // Expressions
    Ex Expr();
    Ex Simple();
    Ex Term();
    Ex Factor();
    Ex Designator();
    Ex Suffixes(Ex e);
    int32_t Args(int32_t callNode, const std::vector<Param> *params, int count, const QString &name, int32_t pos);
    static bool IsVarDesignator(const Node &n, const std::vector<Node> &nodes);

    const TfsScript &S;
    const TfsLanguage &L;
    TProgram &P;
    Lexer Lx;
    Token T;
    std::vector<Scope> FScopes;
    int FCodeLevel = 0;
    int32_t FCurProc = -1; // the procedure whose body is being read
    int FDepth = 0;
};

// ---------------------------------------------------------------------------
// Scopes

Sym Parser::DeclareVar(const QString &upper, VType type, const TfsClass *cls, bool readOnly)
{
    Scope &sc = DeclScope();
    Sym s;
    s.Kind = SymKind::Var;
    s.Level = sc.Level;
    s.Type = type;
    s.Cls = cls;
    s.ReadOnly = readOnly;
    if (sc.Level == 0) {
        TfsValue init;
        s.Slot = AddGlobal(P, upper, type, cls, readOnly, init);
    } else {
        s.Slot = P.Procs[static_cast<size_t>(sc.Proc)].LocalCount++;
    }
    // A repeated name replaces the earlier entry for what follows, while nodes already made keep
    // the old slot. The empty name of a WITH variable is stored too but matches no identifier.
    sc.Names.insert(upper, s);
    return s;
}

const Sym *Parser::FindSym(const QString &upper, const Scope **withScope) const
{
    *withScope = nullptr;
    // Innermost scope first, so a property of a WITH object hides a variable of the same name
    // outside it. In that case the result is the hidden object variable, not the property, and
    // withScope tells the caller to build the property access. The pointer leads into a scope and
    // must not be kept across a declaration.
    for (auto it = FScopes.rbegin(); it != FScopes.rend(); ++it) {
        if (it->IsWith) {
            if (S.FindProperty(it->WithVar.Cls, upper)) {
                *withScope = &*it;
                return &it->WithVar;
            }
            continue;
        }
        const auto f = it->Names.constFind(upper);
        if (f != it->Names.constEnd())
            return &*f;
    }
    return nullptr;
}

int32_t Parser::VarNode(const Sym &s, int32_t pos)
{
    // Globals need a slot alone. A local also needs the number of frames to climb: code at level 2
    // reading a variable of level 1 stores A = 1, and its own variables give A = 0.
    if (s.Level == 0) {
        const int32_t n = Add(NK::Global, pos);
        At(n).X = s.Slot;
        return n;
    }
    const int32_t n = Add(NK::Local, pos);
    At(n).A = Level() - s.Level; // frames up from the running one
    At(n).X = s.Slot;
    return n;
}

// ---------------------------------------------------------------------------
// Program and declarations

void Parser::ParseProgram()
{
    // Names that the program already holds enter as level 0 before the first token is read, so the
    // text can use them, and a declaration of the same name replaces them in this scope.
    Scope global;
    for (auto it = P.GlobalNames.constBegin(); it != P.GlobalNames.constEnd(); ++it) {
        Sym s;
        s.Slot = it.value();
        s.Type = P.GlobalTypes[static_cast<size_t>(s.Slot)];
        s.Cls = P.GlobalClasses[static_cast<size_t>(s.Slot)];
        s.ReadOnly = P.GlobalReadOnly[static_cast<size_t>(s.Slot)] != 0;
        global.Names.insert(it.key(), s);
    }
    FScopes.push_back(std::move(global));

    Next();
    if (IsKw(Kw::Program)) {
        Next();
        if (T.Kind != Tok::Ident)
            Fail(3);
        Next();
        Expect(Tok::Semicolon, 5);
    }
    Declarations(P.Inits);
    ExpectKw(Kw::Begin, 10);
    P.Main = Compound();
    Expect(Tok::Dot, 6);
}

void Parser::Declarations(std::vector<VarInit> &inits)
{
    for (;;) {
        if (IsKw(Kw::Uses))
            Fail(MsgUsesRefused(), T.Pos);
        if (IsKw(Kw::Const))
            ConstSection(inits);
        else if (IsKw(Kw::Var))
            VarSection(inits);
        else if (IsKw(Kw::Procedure) || IsKw(Kw::Function))
            ProcDecl(IsKw(Kw::Function));
        else
            return;
    }
}

void Parser::ConstSection(std::vector<VarInit> &inits)
{
    Next();
    if (T.Kind != Tok::Ident)
        Fail(3);
    while (T.Kind == Tok::Ident) {
        const QString name = T.Text;
        Next();
        Expect(Tok::Eq, 9);
        // The expression is read before the name is declared, so a constant cannot refer to
        // itself; an outer constant of the same name would be found instead.
        const Ex e = Expr();
        Expect(Tok::Semicolon, 5);
        const Sym s = DeclareVar(name, VType::Variant, e.Cls, true);
        inits.push_back({s.Slot, VType::Variant, -1, e.N});
    }
}

void Parser::VarSection(std::vector<VarInit> &inits)
{
    Next();
    if (T.Kind != Tok::Ident)
        Fail(3);
    while (T.Kind == Tok::Ident) {
        QStringList names{T.Text};
        Next();
        while (T.Kind == Tok::Comma) {
            Next();
            if (T.Kind != Tok::Ident)
                Fail(3);
            names << T.Text;
            Next();
        }
        Expect(Tok::Colon, 4);
        const TypeSpec type = Type();
        int32_t init = -1;
        if (T.Kind == Tok::Eq) {
            Next();
            init = Expr().N;
        }
        Expect(Tok::Semicolon, 5);
        // Names in one declaration share the initialiser's node: A, B: Integer = 5 gives two
        // entries in inits with the same Init index.
        for (const QString &n : names) {
            const Sym s = DeclareVar(n, type.Type, type.Cls, false);
            inits.push_back({s.Slot, type.Type, type.Array, init});
        }
    }
}

int64_t Parser::Bound()
{
    bool negative = false;
    if (T.Kind == Tok::Minus) {
        negative = true;
        Next();
    }
    // Bounds are integer literals with an optional minus; a named constant is refused, because
    // array types are fixed during the parse.
    if (T.Kind != Tok::Int)
        Fail(2);
    const int64_t v = negative ? -T.Int : T.Int;
    Next();
    return v;
}

Parser::TypeSpec Parser::Type()
{
    TypeSpec spec;
    if (IsKw(Kw::Array)) {
        Next();
        Expect(Tok::LBracket, 18);
        std::vector<std::pair<int64_t, int64_t>> dims;
        for (;;) {
            const int32_t pos = T.Pos;
            const int64_t lo = Bound();
            Expect(Tok::DotDot, 19);
            const int64_t hi = Bound();
            // An upper bound one below the lower is an empty array, as in 1..0. The limit counts
            // elements: 0..999999 makes 1000000 and passes, 0..1000000 is one too many.
            if (hi < lo - 1 || hi - lo + 1 > MaxArrayItems)
                Fail(MsgArrayTooLarge(), pos);
            dims.emplace_back(lo, hi);
            if (T.Kind != Tok::Comma)
                break;
            Next();
        }
        Expect(Tok::RBracket, 8);
        ExpectKw(Kw::Of, 12);
        const TypeSpec elem = Type();
        int32_t inner = elem.Array;
        VType innerType = elem.Type;
        // Dimensions are built from the last to the first, so each can name its element type by
        // index. For array[1..2, 1..3] of Integer the entry for 1..3 comes first, then 1..2 with
        // that entry as element, just like an array of arrays.
        for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
            P.ArrayTypes.push_back({it->first, it->second, innerType, inner});
            inner = static_cast<int32_t>(P.ArrayTypes.size() - 1);
            innerType = VType::Array;
        }
        spec.Type = VType::Array;
        spec.Array = inner;
        return spec;
    }
    if (T.Kind != Tok::Ident)
        Fail(MsgUnknownType(TokenText()), T.Pos);
    if (!SimpleType(T.Text, spec.Type)) {
        spec.Cls = S.FindClassUpper(T.Text);
        if (!spec.Cls)
            Fail(MsgUnknownType(Spelling()), T.Pos);
        spec.Type = VType::Object;
    }
    Next();
    return spec;
}

void Parser::ProcDecl(bool isFunction)
{
    Next();
    if (T.Kind != Tok::Ident)
        Fail(3);
    const QString name = T.Text;
    const auto index = static_cast<int32_t>(P.Procs.size());
    P.Procs.emplace_back();
    P.Procs.back().Name = Spelling();
    P.Procs.back().Level = Level() + 1;
    Sym ps;
    ps.Kind = SymKind::Proc;
    ps.Slot = index;
    ps.Level = Level();
    // The name is entered in the surrounding scope before the body is read, which makes recursion
    // possible. A procedure declared further down is still unknown here.
    DeclScope().Names.insert(name, ps);
    Next();

    Scope sc;
    sc.Level = Level() + 1;
    sc.Proc = index;
    FScopes.push_back(std::move(sc));
    const int savedLevel = FCodeLevel;
    const int32_t savedProc = FCurProc;
    FCodeLevel = savedLevel + 1;
    FCurProc = index;
    // Nested procedures append to P.Procs and may move it, so the entry is fetched anew on each
    // use and no reference is held.
    auto proc = [this, index]() -> Proc & { return P.Procs[static_cast<size_t>(index)]; };

    if (T.Kind == Tok::LParen) {
        Next();
        while (T.Kind != Tok::RParen) {
            bool byRef = false, readOnly = false;
            if (IsKw(Kw::Var)) {
                byRef = true;
                Next();
            } else if (IsKw(Kw::Const)) {
                readOnly = true;
                Next();
            }
            QStringList names;
            for (;;) {
                if (T.Kind != Tok::Ident)
                    Fail(3);
                names << T.Text;
                Next();
                if (T.Kind != Tok::Comma)
                    break;
                Next();
            }
            Expect(Tok::Colon, 4);
            const TypeSpec type = Type();
            // Parameters take the first local slots in order and Result the next one: in function
            // F(A, B: Integer) they are 0 and 1, and Result is 2.
            for (const QString &n : names) {
                const Sym s = DeclareVar(n, type.Type, type.Cls, readOnly);
                proc().Params.push_back({s.Slot, type.Type, byRef});
            }
            if (T.Kind != Tok::Semicolon)
                break;
            Next();
        }
        Expect(Tok::RParen, 7);
    }
    if (isFunction) {
        Expect(Tok::Colon, 4);
        const TypeSpec type = Type();
        const Sym r = DeclareVar(QStringLiteral("RESULT"), type.Type, type.Cls, false);
        proc().ResultSlot = r.Slot;
        proc().ResultType = type.Type;
        proc().Inits.push_back({r.Slot, type.Type, type.Array, -1});
    }
    Expect(Tok::Semicolon, 5);
    // Collected in a local vector because Declarations keeps a reference to it while nested
    // procedures may move P.Procs. Appending afterwards puts the result's entry ahead of those of
    // the locals.
    std::vector<VarInit> inits;
    Declarations(inits);
    proc().Inits.insert(proc().Inits.end(), inits.begin(), inits.end());
    ExpectKw(Kw::Begin, 10);
    const int32_t body = Compound();
    proc().Body = body;
    Expect(Tok::Semicolon, 5);

    FScopes.pop_back();
    FCodeLevel = savedLevel;
    FCurProc = savedProc;
}

// ---------------------------------------------------------------------------
// Statements

std::vector<int32_t> Parser::StatementList(Kw end1, Kw end2)
{
    std::vector<int32_t> items;
    for (;;) {
        // A statement may be empty, so a semicolon before END is allowed and adds an Empty node. T
        // is left on the closing keyword, which lets Try see which of the two it was.
        items.push_back(Statement());
        if (T.Kind == Tok::Semicolon) {
            Next();
            continue;
        }
        if (IsKw(end1) || (end2 != Kw::None && IsKw(end2)))
            return items;
        // Where the list should end: the text ran out, or a statement is
        // not separated from the next.
        if (T.Kind == Tok::End)
            Fail(end1 == Kw::End ? 11 : end1 == Kw::Until ? 14 : 17);
        Fail(5);
    }
}

int32_t Parser::Compound()
{
    const int32_t pos = T.Pos;
    const std::vector<int32_t> items = StatementList(Kw::End);
    Next(); // END
    const int32_t n = Add(NK::Compound, pos);
    At(n).A = List(items);
    At(n).B = static_cast<int32_t>(items.size());
    return n;
}

int32_t Parser::Statement()
{
    DepthGuard guard(*this);
    const int32_t pos = T.Pos;
    if (T.Kind == Tok::Ident)
        return IdentStatement();
    if (T.Kind == Tok::At)
        Fail(MsgAddressRefused(), T.Pos);
    // Nothing is consumed here: an empty statement leaves the token to the caller, which accepts a
    // separator or closing keyword and reports anything else.
    if (T.Kind != Tok::Keyword)
        return Add(NK::Empty, pos);
    switch (T.Key) {
    case Kw::Begin:
        Next();
        return Compound();
    case Kw::If: {
        Next();
        const int32_t cond = Expr().N;
        ExpectKw(Kw::Then, 13);
        const int32_t thenPart = Statement();
        int32_t elsePart = -1;
        // The inner statement was read to its end first, so in IF a THEN IF b THEN x ELSE y the
        // ELSE belongs to the second IF.
        if (IsKw(Kw::Else)) {
            Next();
            elsePart = Statement();
        }
        const int32_t n = Add(NK::If, pos);
        At(n).A = cond;
        At(n).B = thenPart;
        At(n).C = elsePart;
        return n;
    }
    case Kw::While: {
        Next();
        const int32_t cond = Expr().N;
        ExpectKw(Kw::Do, 16);
        const int32_t body = Statement();
        const int32_t n = Add(NK::While, pos);
        At(n).A = cond;
        At(n).B = body;
        return n;
    }
    case Kw::Repeat: {
        Next();
        const std::vector<int32_t> items = StatementList(Kw::Until);
        Next();
        const int32_t cond = Expr().N;
        const int32_t n = Add(NK::Repeat, pos);
        At(n).A = List(items);
        At(n).B = static_cast<int32_t>(items.size());
        At(n).C = cond;
        return n;
    }
    case Kw::For: return For();
    case Kw::Case: return Case();
    case Kw::Try: return Try();
    case Kw::With: return With();
    case Kw::Break: Next(); return Add(NK::Break, pos);
    case Kw::Continue: Next(); return Add(NK::Continue, pos);
    case Kw::Exit: Next(); return Add(NK::Exit, pos);
    case Kw::Uses: Fail(MsgUsesRefused(), T.Pos);
    default: return Add(NK::Empty, pos);
    }
}

int32_t Parser::IdentStatement()
{
    const int32_t pos = T.Pos;
    const QString upper = T.Text;
    const int32_t nameLen = T.Len;
    const Scope *with = nullptr;
    const Sym *sym = FindSym(upper, &with);

    // A function's own name as the target: its result.
    if (sym && sym->Kind == SymKind::Proc && !with) {
        const int32_t procIndex = sym->Slot;
        Next();
        // Inside its own body, F = 5 sets the result slot. In a nested procedure FCurProc differs
        // and the name is a call, as it is for a procedure, which has no ResultSlot.
        if (T.Kind == Tok::Eq && FCurProc == procIndex && P.Procs[static_cast<size_t>(procIndex)].ResultSlot >= 0) {
            const Proc &pr = P.Procs[static_cast<size_t>(procIndex)];
            Sym r;
            r.Level = pr.Level;
            r.Slot = pr.ResultSlot;
            r.Type = pr.ResultType;
            Next();
            const int32_t value = Expr().N;
            const int32_t n = Add(NK::Assign, pos);
            At(n).A = VarNode(r, pos);
            At(n).B = value;
            At(n).Flag = static_cast<uint8_t>(r.Type);
            return n;
        }
        const Proc &pr = P.Procs[static_cast<size_t>(procIndex)];
        const int32_t call = Add(NK::UserCall, pos);
        At(call).X = procIndex;
        Args(call, &pr.Params, static_cast<int>(pr.Params.size()), pr.Name, pos);
        const int32_t n = Add(NK::ExprStmt, pos);
        At(n).A = call;
        return n;
    }

    if (!sym && !S.FindMethod(upper) && !S.FindGlobal(upper) && upper != u"TRUE" && upper != u"FALSE") {
        // Variables need not be declared: the first assignment declares one.
        Next();
        if (T.Kind != Tok::Eq)
            Fail(MsgUndeclared(Spelling(pos, nameLen)), pos);
        Next();
        // Declared ahead of the expression, so X = X + 1 finds X on the right even on its first
        // mention. In a procedure body the new variable is a local. Flag stays 0 in the node
        // below, which is VType::Variant.
        const Sym s = DeclareVar(upper, VType::Variant, nullptr, false);
        const Ex value = Expr();
        const int32_t n = Add(NK::Assign, pos);
        At(n).A = VarNode(s, pos);
        At(n).B = value.N;
        return n;
    }

    const Ex target = Designator();
    const Node tn = At(target.N); // a copy: adding nodes moves them
    if (tn.Kind == NK::Call || tn.Kind == NK::UserCall) {
        const int32_t n = Add(NK::ExprStmt, pos);
        At(n).A = target.N;
        return n;
    }
    if (T.Kind != Tok::Eq)
        Fail(9);
    // Properties and variables can be assigned, and so can elements if the chain of indices starts
    // at a variable; an element of a property or of a call result cannot.
    if (tn.Kind != NK::Prop && !IsVarDesignator(tn, P.Nodes))
        Fail(1);
    if ((tn.Kind == NK::Global || tn.Kind == NK::Local) && sym && sym->ReadOnly && !with)
        Fail(MsgReadOnly(Spelling(pos, nameLen)), pos);
    if (tn.Kind == NK::Index) {
        // The variable under the indices must be writable.
        const Node *base = &tn;
        // X[1][2] is an Index over an Index over X, so the walk follows A down to the variable.
        // Variables of parent scripts are stored read-only and are caught here too.
        while (base->Kind == NK::Index)
            base = &P.Nodes[static_cast<size_t>(base->A)];
        if (base->Kind == NK::Global && P.GlobalReadOnly[static_cast<size_t>(base->X)])
            Fail(MsgReadOnly(Spelling(pos, nameLen)), pos);
    }
    Next();
    const int32_t value = Expr().N;
    const int32_t n = Add(NK::Assign, pos);
    At(n).A = target.N;
    At(n).B = value;
    if (tn.Kind == NK::Global || tn.Kind == NK::Local)
        At(n).Flag = static_cast<uint8_t>(target.Type);
    return n;
}

bool Parser::IsVarDesignator(const Node &n, const std::vector<Node> &nodes)
{
    if (n.Kind == NK::Global || n.Kind == NK::Local)
        return true;
    if (n.Kind == NK::Index)
        return IsVarDesignator(nodes[static_cast<size_t>(n.A)], nodes);
    return false;
}

int32_t Parser::For()
{
    const int32_t pos = T.Pos;
    Next();
    if (T.Kind != Tok::Ident)
        Fail(1);
    const QString upper = T.Text;
    const int32_t nameLen = T.Len;
    const int32_t varPos = T.Pos;
    const Scope *with = nullptr;
    const Sym *found = FindSym(upper, &with);
    Sym var;
    // An undeclared loop variable is declared on the spot, as in an assignment, unless the name is
    // a registered function or belongs to a parent script.
    if (!found) {
        if (S.FindMethod(upper) || S.FindGlobal(upper))
            Fail(1);
        var = DeclareVar(upper, VType::Variant, nullptr, false);
    } else {
        if (with || found->Kind != SymKind::Var)
            Fail(1);
        if (found->ReadOnly)
            Fail(MsgReadOnly(Spelling(varPos, nameLen)), varPos);
        // Copied, because the body may declare variables and so move the entry found points to.
        var = *found;
    }
    Next();
    Expect(Tok::Eq, 9);
    const int32_t from = Expr().N;
    bool down;
    if (IsKw(Kw::To))
        down = false;
    else if (IsKw(Kw::Downto))
        down = true;
    else
        Fail(15);
    Next();
    const int32_t to = Expr().N;
    ExpectKw(Kw::Do, 16);
    const int32_t body = Statement();
    const int32_t n = Add(NK::For, pos);
    At(n).A = VarNode(var, varPos);
    At(n).B = from;
    At(n).C = to;
    At(n).D = body;
    // Direction is kept in Oper: Sub for DOWNTO, Add for TO. Flag holds the declared kind of the
    // loop variable.
    At(n).Oper = down ? Op::Sub : Op::Add;
    At(n).Flag = static_cast<uint8_t>(var.Type);
    return n;
}

int32_t Parser::Case()
{
    const int32_t pos = T.Pos;
    Next();
    const int32_t selector = Expr().N;
    ExpectKw(Kw::Of, 12);
    std::vector<int32_t> branches;
    int32_t elsePart = -1;
    // A CASE without branches is accepted. ELSE takes statements up to END, so no branch can
    // follow it, and the loop is left with T on END.
    while (!IsKw(Kw::End)) {
        if (IsKw(Kw::Else)) {
            const int32_t epos = T.Pos;
            Next();
            const std::vector<int32_t> items = StatementList(Kw::End);
            elsePart = Add(NK::Compound, epos);
            At(elsePart).A = List(items);
            At(elsePart).B = static_cast<int32_t>(items.size());
            break;
        }
        if (T.Kind == Tok::End)
            Fail(11);
        const int32_t bpos = T.Pos;
        std::vector<int32_t> labels;
        for (;;) {
            const int32_t lpos = T.Pos;
            // Labels are full expressions, kept as nodes. In 1, 3..5: the list holds a constant
            // and a Range node, and the branch counts two labels.
            int32_t label = Expr().N;
            if (T.Kind == Tok::DotDot) {
                Next();
                const int32_t hi = Expr().N;
                const int32_t r = Add(NK::Range, lpos);
                At(r).A = label;
                At(r).B = hi;
                label = r;
            }
            labels.push_back(label);
            if (T.Kind != Tok::Comma)
                break;
            Next();
        }
        Expect(Tok::Colon, 4);
        const int32_t stmt = Statement();
        const int32_t b = Add(NK::CaseBranch, bpos);
        At(b).A = List(labels);
        At(b).B = static_cast<int32_t>(labels.size());
        At(b).C = stmt;
        branches.push_back(b);
        if (T.Kind == Tok::Semicolon)
            Next();
        else if (!IsKw(Kw::End) && !IsKw(Kw::Else))
            Fail(T.Kind == Tok::End ? 11 : 5);
    }
    ExpectKw(Kw::End, 11);
    const int32_t n = Add(NK::Case, pos);
    At(n).A = selector;
    At(n).B = List(branches);
    At(n).C = static_cast<int32_t>(branches.size());
    At(n).D = elsePart;
    return n;
}

int32_t Parser::Try()
{
    const int32_t pos = T.Pos;
    Next();
    const std::vector<int32_t> block = StatementList(Kw::Finally, Kw::Except);
    // StatementList stopped on one of the two keywords without consuming it; the kind has to be
    // noted before Next moves on.
    const bool finally = IsKw(Kw::Finally);
    const int32_t hpos = T.Pos;
    Next();
    const std::vector<int32_t> handler = StatementList(Kw::End);
    Next();
    const int32_t a = Add(NK::Compound, pos);
    At(a).A = List(block);
    At(a).B = static_cast<int32_t>(block.size());
    const int32_t b = Add(NK::Compound, hpos);
    At(b).A = List(handler);
    At(b).B = static_cast<int32_t>(handler.size());
    const int32_t n = Add(finally ? NK::TryFinally : NK::TryExcept, pos);
    At(n).A = a;
    At(n).B = b;
    return n;
}

int32_t Parser::With()
{
    const int32_t pos = T.Pos;
    Next();
    std::vector<int32_t> inits;
    size_t pushed = 0;
    for (;;) {
        const int32_t epos = T.Pos;
        const Ex obj = Expr();
        // The class must be known now, as the scope below looks up property names in it. An object
        // reached through a property has no class here and is refused.
        if (!obj.Cls)
            Fail(MsgNotAnObject(), epos);
        // The object expression is stored once in a nameless variable, and the body's accesses
        // read that variable. A new slot for each object keeps nested WITHs apart.
        const Sym hidden = DeclareVar(QString(), VType::Object, obj.Cls, true);
        const int32_t assign = Add(NK::Assign, epos);
        At(assign).A = VarNode(hidden, epos);
        At(assign).B = obj.N;
        At(assign).Flag = static_cast<uint8_t>(VType::Object);
        inits.push_back(assign);
        Scope ws;
        ws.Level = Level();
        ws.IsWith = true;
        ws.WithVar = hidden;
        // Opened at once, so in WITH A, B the name B is already looked up among the properties of
        // A.
        FScopes.push_back(std::move(ws));
        ++pushed;
        if (T.Kind != Tok::Comma)
            break;
        Next();
    }
    ExpectKw(Kw::Do, 16);
    const int32_t body = Statement();
    FScopes.resize(FScopes.size() - pushed);
    const int32_t n = Add(NK::With, pos);
    At(n).A = List(inits);
    At(n).B = static_cast<int32_t>(inits.size());
    At(n).C = body;
    return n;
}

// ---------------------------------------------------------------------------
// Expressions

Ex Parser::Expr()
{
    // Comparisons bind weakest and group from the left: a = b = c reads (a = b) = c. AND and OR
    // sit in deeper routines and bind tighter, so a > 1 and b > 2 needs parentheses around both
    // comparisons.
    Ex l = Simple();
    for (;;) {
        Op op;
        switch (T.Kind) {
        case Tok::Eq: op = Op::Eq; break;
        case Tok::Ne: op = Op::Ne; break;
        case Tok::Lt: op = Op::Lt; break;
        case Tok::Le: op = Op::Le; break;
        case Tok::Gt: op = Op::Gt; break;
        case Tok::Ge: op = Op::Ge; break;
        case Tok::Keyword:
            if (T.Key == Kw::In) {
                op = Op::In;
                break;
            }
            if (T.Key == Kw::Is) {
                const int32_t pos = T.Pos;
                Next();
                if (T.Kind != Tok::Ident)
                    Fail(MsgUnknownType(TokenText()), T.Pos);
                const TfsClass *cls = S.FindClassUpper(T.Text);
                if (!cls)
                    Fail(MsgUnknownType(Spelling()), T.Pos);
                Next();
                const int32_t n = Add(NK::Is, pos);
                At(n).A = l.N;
                P.Classes.push_back(cls);
                At(n).X = static_cast<int32_t>(P.Classes.size() - 1);
                l = {n, VType::Bool, nullptr};
                continue;
            }
            return l;
        default: return l;
        }
        const int32_t pos = T.Pos;
        Next();
        const Ex r = Simple();
        const int32_t n = Add(NK::Binary, pos);
        At(n).Oper = op;
        At(n).A = l.N;
        At(n).B = r.N;
        l = {n, VType::Bool, nullptr};
    }
}

Ex Parser::Simple()
{
    // Operators of one rank group from the left: 10 - 3 - 2 is (10 - 3) - 2 = 5. Signs are left to
    // Factor, which knows minus but no leading plus.
    Ex l = Term();
    for (;;) {
        Op op;
        if (T.Kind == Tok::Plus)
            op = Op::Add;
        else if (T.Kind == Tok::Minus)
            op = Op::Sub;
        else if (IsKw(Kw::Or))
            op = Op::Or;
        else if (IsKw(Kw::Xor))
            op = Op::Xor;
        else
            return l;
        const int32_t pos = T.Pos;
        Next();
        const Ex r = Term();
        const int32_t n = Add(NK::Binary, pos);
        At(n).Oper = op;
        At(n).A = l.N;
        At(n).B = r.N;
        l = {n, VType::Variant, nullptr};
    }
}

Ex Parser::Term()
{
    // Read below Simple, so 2 + 3 * 4 puts the product under the sum. The kind of a result is not
    // worked out while parsing and stays Variant.
    Ex l = Factor();
    for (;;) {
        Op op;
        if (T.Kind == Tok::Star)
            op = Op::Mul;
        else if (T.Kind == Tok::Slash)
            op = Op::Divide;
        else if (IsKw(Kw::Div))
            op = Op::IntDiv;
        else if (IsKw(Kw::Mod))
            op = Op::Mod;
        else if (IsKw(Kw::And))
            op = Op::And;
        else if (IsKw(Kw::Shl))
            op = Op::Shl;
        else if (IsKw(Kw::Shr))
            op = Op::Shr;
        else
            return l;
        const int32_t pos = T.Pos;
        Next();
        const Ex r = Factor();
        const int32_t n = Add(NK::Binary, pos);
        At(n).Oper = op;
        At(n).A = l.N;
        At(n).B = r.N;
        l = {n, VType::Variant, nullptr};
    }
}

Ex Parser::Factor()
{
    DepthGuard guard(*this);
    const int32_t pos = T.Pos;
    switch (T.Kind) {
    case Tok::Int: {
        const int32_t n = Const(TfsValue(T.Int), pos);
        Next();
        return {n, VType::Int, nullptr};
    }
    case Tok::Float: {
        const int32_t n = Const(TfsValue(T.Float), pos);
        Next();
        return {n, VType::Double, nullptr};
    }
    case Tok::String: {
        const int32_t n = Const(TfsValue(T.Text), pos);
        Next();
        return {n, VType::String, nullptr};
    }
    case Tok::LParen: {
        Next();
        const Ex e = Expr();
        Expect(Tok::RParen, 7);
        // Parentheses add no node: the inner expression passes through with its kind and class, so
        // a variable in parentheses still counts as one for a VAR parameter.
        return e;
    }
    case Tok::LBracket: {
        Next();
        std::vector<int32_t> items;
        while (T.Kind != Tok::RBracket) {
            const int32_t ipos = T.Pos;
            int32_t item = Expr().N;
            if (T.Kind == Tok::DotDot) {
                Next();
                const int32_t hi = Expr().N;
                const int32_t r = Add(NK::Range, ipos);
                At(r).A = item;
                At(r).B = hi;
                item = r;
            }
            items.push_back(item);
            if (T.Kind != Tok::Comma)
                break;
            Next();
        }
        Expect(Tok::RBracket, 8);
        const int32_t n = Add(NK::SetCons, pos);
        At(n).A = List(items);
        At(n).B = static_cast<int32_t>(items.size());
        return {n, VType::Variant, nullptr};
    }
    case Tok::Minus: {
        Next();
        const Ex e = Factor();
        Node &operand = At(e.N);
        // A minus before a number changes the constant itself, so -5 costs no Unary node; a
        // doubled minus folds twice. The reference stays good because no node is added before the
        // return.
        if (operand.Kind == NK::Const && P.Consts[static_cast<size_t>(operand.X)].IsNumber()) {
            TfsValue &v = P.Consts[static_cast<size_t>(operand.X)];
            v = Negate(v);
            operand.Pos = pos;
            return e;
        }
        const int32_t n = Add(NK::Unary, pos);
        At(n).Oper = Op::Neg;
        At(n).A = e.N;
        return {n, VType::Variant, nullptr};
    }
    case Tok::At: Fail(MsgAddressRefused(), pos);
    case Tok::Ident: return Designator();
    case Tok::Keyword:
        if (T.Key == Kw::Not) {
            Next();
            // NOT takes a single factor: not a = b reads (not a) = b.
            const Ex e = Factor();
            const int32_t n = Add(NK::Unary, pos);
            At(n).Oper = Op::Not;
            At(n).A = e.N;
            return {n, VType::Variant, nullptr};
        }
        [[fallthrough]];
    default: Fail(2);
    }
}

int32_t Parser::Args(int32_t callNode, const std::vector<Param> *params, int count, const QString &name,
                     int32_t pos)
{
    std::vector<int32_t> args;
    // Parentheses are optional when there is nothing to pass: Foo and Foo() give the same kind of
    // call.
    if (T.Kind == Tok::LParen) {
        Next();
        if (T.Kind != Tok::RParen) {
            for (;;) {
                const int32_t apos = T.Pos;
                const Ex a = Expr();
                // A VAR parameter needs something to write back to, so a literal or a property is
                // refused. The size test keeps surplus arguments from reading past params; they
                // are reported by the count check below.
                if (params && args.size() < params->size() && (*params)[args.size()].ByRef &&
                    !IsVarDesignator(At(a.N), P.Nodes))
                    Fail(Tr(L.Errors[0]), apos);
                args.push_back(a.N);
                if (T.Kind != Tok::Comma)
                    break;
                Next();
            }
        }
        Expect(Tok::RParen, 7);
    }
    if (static_cast<int>(args.size()) != count)
        Fail(MsgParamCount(name), pos);
    At(callNode).A = List(args);
    At(callNode).B = static_cast<int32_t>(args.size());
    return callNode;
}

Ex Parser::Designator()
{
    const int32_t pos = T.Pos;
    const QString upper = T.Text;
    const int32_t nameLen = T.Len;
    const Scope *with = nullptr;
    const Sym *sym = FindSym(upper, &with);
    Next();
    // Order decides between equal names: WITH properties and the script's own names by scope, then
    // registered functions, parent scripts, and last the words TRUE and FALSE.
    if (sym && with) {
        const int32_t obj = VarNode(*sym, pos);
        const TfsProperty *prop = S.FindProperty(sym->Cls, upper);
        const int32_t n = Add(NK::Prop, pos);
        At(n).A = obj;
        P.Props.push_back({sym->Cls, prop, upper});
        At(n).X = static_cast<int32_t>(P.Props.size() - 1);
        VType t = VType::Variant;
        SimpleType(fsUpperName(prop->TypeName), t);
        return Suffixes({n, t, nullptr});
    }
    if (sym && sym->Kind == SymKind::Var)
        return Suffixes({VarNode(*sym, pos), sym->Type, sym->Cls});
    if (sym && sym->Kind == SymKind::Proc) {
        const Proc &pr = P.Procs[static_cast<size_t>(sym->Slot)];
        const int32_t n = Add(NK::UserCall, pos);
        At(n).X = sym->Slot;
        Args(n, &pr.Params, static_cast<int>(pr.Params.size()), pr.Name, pos);
        return Suffixes({n, pr.ResultType, nullptr});
    }
    if (const TfsScript::TMethod *m = S.FindMethod(upper)) {
        const int32_t n = Add(NK::Call, pos);
        P.Methods.push_back(m);
        At(n).X = static_cast<int32_t>(P.Methods.size() - 1);
        Args(n, nullptr, static_cast<int>(m->ParamTypes.size()), m->Name, pos);
        return Suffixes({n, static_cast<VType>(m->ResultKind), nullptr});
    }
    if (const TfsScript::TGlobal *g = S.FindGlobal(upper)) {
        // A variable or object of a parent script: seen as a constant.
        VType t = g->Class ? VType::Object : VType::Variant;
        const TfsValue v = g->Class ? TfsValue::Object(g->Instance, g->Class) : g->Value;
        // No name is registered, so a further mention of the same variable comes here again and
        // takes another slot. ParentGlobals pairs slot and source, which is what lets the value be
        // read again for a later run.
        const int32_t slot = AddGlobal(P, QString(), t, g->Class, true, v);
        P.ParentGlobals.emplace_back(slot, g);
        const int32_t n = Add(NK::Global, pos);
        At(n).X = slot;
        return Suffixes({n, t, g->Class});
    }
    if (upper == u"TRUE" || upper == u"FALSE")
        return {Const(TfsValue(upper == u"TRUE"), pos), VType::Bool, nullptr};
    Fail(MsgUndeclared(Spelling(pos, nameLen)), pos);
}

Ex Parser::Suffixes(Ex e)
{
    for (;;) {
        const int32_t pos = T.Pos;
        if (T.Kind == Tok::Dot) {
            Next();
            if (T.Kind != Tok::Ident)
                Fail(1);
            const TfsProperty *prop = nullptr;
            if (e.Cls) {
                // With a known class a missing property is an error now. Otherwise prop stays null
                // and T.Text is kept in P.Props for a lookup at run time.
                prop = S.FindProperty(e.Cls, T.Text);
                if (!prop)
                    Fail(MsgUndeclared(Spelling()), T.Pos);
            }
            const int32_t n = Add(NK::Prop, T.Pos);
            At(n).A = e.N;
            P.Props.push_back({e.Cls, prop, T.Text});
            At(n).X = static_cast<int32_t>(P.Props.size() - 1);
            VType t = VType::Variant;
            if (prop)
                SimpleType(fsUpperName(prop->TypeName), t);
            Next();
            // The class of a property's value is not tracked: in A.B.C the name B can be checked
            // here, C cannot.
            e = {n, t, nullptr};
        } else if (T.Kind == Tok::LBracket) {
            Next();
            // M[1, 2] and M[1][2] build the same chain, each index wrapping the node before it.
            for (;;) {
                const Ex index = Expr();
                const int32_t n = Add(NK::Index, pos);
                At(n).A = e.N;
                At(n).B = index.N;
                e = {n, VType::Variant, nullptr};
                if (T.Kind != Tok::Comma)
                    break;
                Next();
            }
            Expect(Tok::RBracket, 8);
        } else {
            return e;
        }
    }
}

} // namespace

void Parse(const TfsScript &script, const TfsLanguage &lang, TProgram &prog)
{
    // Known names are taken from what prog holds at level 0 on entry. On a ParseError prog is left
    // partly filled.
    Parser(script, lang, prog).ParseProgram();
}

} // namespace fs_detail
