// The tree-walking evaluator of parsed programs.
#include "FsInternal.h"

#include <cmath>
#include <cstdint>

namespace fs_detail {

namespace {

// Stack the evaluator may use below its entry (recursion in scripts).
constexpr uintptr_t MaxStack = 2 * 1024 * 1024;

// Ends a run; TRY ... EXCEPT does not catch it.
struct AbortRun {
    // Handed to the caller of Execute as the error text.
    QString Message;
};

// The variables of one running procedure call. Link follows the nesting of declarations, not the
// chain of callers, so a nested procedure finds the variables of the procedure around it whoever
// called it.
struct Frame {
    std::vector<TfsValue> Vars;
    Frame *Link = nullptr; // the frame of the enclosing procedure
    int Level = 0;
};

// How a statement ended. Loops use up Break and Continue; Exit passes through them up to CallProc
// or Run, which drop it, so it ends just the current procedure or the main program.
enum class Flow : uint8_t { Normal, Break, Continue, Exit };

// A variable, or an element of one, to be written.
struct LRef {
    // The variable's slot and the indexes to follow from it. The path is walked again when the
    // value is stored, so no pointer to an element is held while other script code runs.
    TfsValue *Base = nullptr;
    int64_t Index[8];
    int Count = 0;
};

class Exec {
public:
    Exec(TfsScript &script, TProgram &prog) : S(script), P(prog)
    {
        // The address of a local marks where the evaluator's stack begins; CheckStack measures
        // from it. Execute builds the object and runs it at once, so the mark lies close to the
        // real entry.
        char probe;
        FStackBase = reinterpret_cast<uintptr_t>(&probe);
    }

    bool Run(QString &message, int32_t &pos);

private:
    const Node &N(int32_t n) const { return P.Nodes[static_cast<size_t>(n)]; }
    int32_t Item(int32_t start, int32_t i) const { return P.Lists[static_cast<size_t>(start + i)]; }

    void Step()
    {
        // Counts statements and loop turns over the whole run, calls included. With a limit of 100
        // the 101st step aborts, and a script's own TRY cannot hold that back.
        if (++FSteps > S.StepLimit)
            throw AbortRun{MsgStepLimit()};
    }
    void CheckStack() const
    {
        char probe;
        const uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
        // Assumes a stack that grows towards lower addresses. The first test keeps the unsigned
        // subtraction from wrapping round when the probe lies above the base.
        if (here < FStackBase && FStackBase - here > MaxStack)
            throw AbortRun{MsgTooDeep()};
    }

    Frame *FrameAt(int depth) const
    {
        // Follows depth links outwards: 0 is the current procedure's frame, 1 that of the
        // procedure enclosing it. The depth must not exceed the nesting, as the links are not
        // checked for null.
        Frame *f = FCur;
        while (depth-- > 0)
            f = f->Link;
        return f;
    }
    TfsValue &Slot(const Node &n)
    {
        if (n.Kind == NK::Global)
            return P.Globals[static_cast<size_t>(n.X)];
        return FrameAt(n.A)->Vars[static_cast<size_t>(n.X)];
    }
    VType SlotType(const Node &n) const;

    TfsValue Eval(int32_t n);
    const TfsProperty *Property(const Node &n, const TfsValue &obj);
    TfsValue CallMethod(const Node &n);
    TfsValue CallProc(const Node &n);
    TfsValue Default(VType type, int32_t arrayType) const;
    void InitVars(const std::vector<VarInit> &inits, std::vector<TfsValue> &vars);

    void Resolve(int32_t n, LRef &ref);
    void Store(LRef &ref, const TfsValue &value, VType type);

    Flow Do(int32_t n);
    Flow Block(int32_t start, int32_t count);

    TfsScript &S;
    TProgram &P;
    Frame *FCur = nullptr;
    int64_t FSteps = 0;
    int32_t FPos = 0;
    uintptr_t FStackBase;
};

// ---------------------------------------------------------------------------

TfsValue Exec::Default(VType type, int32_t arrayType) const
{
    // Gives the starting value of a variable without an initialiser. Arrays are filled element by
    // element, and an array of arrays recurses through ElemArray.
    switch (type) {
    case VType::Int: return int64_t(0);
    case VType::Double: return 0.0;
    case VType::Bool: return false;
    case VType::String: return QString();
    case VType::Array: {
        // No declared bounds: the range 0 to -1 makes an array without elements.
        if (arrayType < 0)
            return TfsValue::Array(0, -1);
        const ArrayType &at = P.ArrayTypes[static_cast<size_t>(arrayType)];
        TfsValue a = TfsValue::Array(at.Lo, at.Hi);
        if (at.Elem != VType::Variant && at.Elem != VType::Object) {
            const TfsValue e = Default(at.Elem, at.ElemArray);
            for (int64_t i = at.Lo; i <= at.Hi; ++i)
                a.SetElement(i, e);
        }
        return a;
    }
    default: return TfsValue();
    }
}

void Exec::InitVars(const std::vector<VarInit> &inits, std::vector<TfsValue> &vars)
{
    // Runs in list order, so an initialiser can read variables set before it. The vector must
    // already have its full size, and for a procedure FCur must already point to the new frame,
    // because Eval finds locals through it.
    for (const VarInit &v : inits) {
        // Initialisers run outside Do, so the position is set here for an error to point at the
        // right place.
        FPos = v.Init >= 0 ? N(v.Init).Pos : FPos;
        vars[static_cast<size_t>(v.Slot)] = v.Init >= 0 ? Coerce(Eval(v.Init), v.Type) : Default(v.Type, v.ArrayType);
    }
}

VType Exec::SlotType(const Node &n) const
{
    if (n.Kind == NK::Global)
        return P.GlobalTypes[static_cast<size_t>(n.X)];
    return VType::Variant;
}

const TfsProperty *Exec::Property(const Node &n, const TfsValue &obj)
{
    // Both the type and the instance are tested, so a null object ends in a script error before
    // any getter or setter is reached.
    if (obj.Type() != TfsType::Object || !obj.Instance())
        throw EfsError(MsgNotAnObject());
    PropRef &ref = P.Props[static_cast<size_t>(n.X)];
    // Each property reference remembers the class it last met and the property found there. The
    // lookup by name is repeated only when an object of another class arrives, as in a loop over
    // mixed objects.
    if (obj.Class() != ref.Cls || !ref.Prop) {
        const TfsProperty *found = S.FindProperty(obj.Class(), ref.Upper);
        if (!found)
            throw EfsError(MsgNotAProperty(obj.Class()->Name(), ref.Upper));
        ref.Cls = obj.Class();
        ref.Prop = found;
    }
    return ref.Prop;
}

TfsValue Exec::CallMethod(const Node &n)
{
    const TfsScript::TMethod &m = *P.Methods[static_cast<size_t>(n.X)];
    // Up to six arguments stay on the stack; a longer list takes a vector. Both are local, so a
    // call nested in an argument cannot overwrite them.
    TfsValue small[6];
    std::vector<TfsValue> large;
    TfsValue *args = small;
    if (n.B > 6) {
        large.resize(static_cast<size_t>(n.B));
        args = large.data();
    }
    for (int32_t i = 0; i < n.B; ++i)
        args[i] = Coerce(Eval(Item(n.A, i)), static_cast<VType>(m.ParamKinds[static_cast<size_t>(i)]));
    TfsValue r = m.Handler(m.Name, TfsArgs(args, static_cast<size_t>(n.B)));
    // Stops an infinity or NaN at the call, before it can spread through later arithmetic. The
    // test comes before the result type is looked at, so it also covers a method without one.
    if (r.Type() == TfsType::Double && !std::isfinite(r.ToDouble()))
        throw EfsError(MsgBadFloat());
    return m.ResultType.isEmpty() ? TfsValue() : Coerce(r, static_cast<VType>(m.ResultKind));
}

TfsValue Exec::CallProc(const Node &n)
{
    CheckStack();
    const Proc &pr = P.Procs[static_cast<size_t>(n.X)];
    Frame frame;
    frame.Vars.resize(static_cast<size_t>(pr.LocalCount));
    frame.Level = pr.Level;
    const int curLevel = FCur ? FCur->Level : 0;
    // Finds the frame of the procedure in which the callee is declared. A level 3 procedure
    // calling one of level 2 goes up 3 - (2 - 1) = 2 links, to the level 1 frame. Level 1
    // procedures have none around them and get null.
    frame.Link = pr.Level > 1 ? FrameAt(curLevel - (pr.Level - 1)) : nullptr;

    std::vector<LRef> refs;
    for (int32_t i = 0; i < n.B; ++i) {
        const Param &p = pr.Params[static_cast<size_t>(i)];
        const int32_t arg = Item(n.A, i);
        // Parameters by reference are copied in here and copied back after the body. Until then
        // the caller's variable keeps its old value, even if the body reads it directly. Arguments
        // are evaluated while FCur is still the caller's frame.
        if (p.ByRef) {
            refs.emplace_back();
            Resolve(arg, refs.back());
            const TfsValue *v = refs.back().Base;
            for (int k = 0; k < refs.back().Count; ++k)
                v = &v->Element(refs.back().Index[k]);
            frame.Vars[static_cast<size_t>(p.Slot)] = Coerce(*v, p.Type);
        } else {
            frame.Vars[static_cast<size_t>(p.Slot)] = Coerce(Eval(arg), p.Type);
        }
    }

    Frame *saved = FCur;
    const int32_t savedPos = FPos;
    FCur = &frame;
    try {
        InitVars(pr.Inits, frame.Vars);
        Do(pr.Body);
    } catch (...) {
        // The frame dies with this call, so FCur must go back before a TRY further out resumes.
        // FPos is left alone, so that an uncaught error is reported at the statement inside the
        // procedure.
        FCur = saved;
        throw;
    }
    FCur = saved;
    FPos = savedPos;

    size_t r = 0;
    for (int32_t i = 0; i < n.B; ++i) {
        const Param &p = pr.Params[static_cast<size_t>(i)];
        if (p.ByRef) {
            const Node &arg = N(Item(n.A, i));
            // refs has entries for by-reference parameters only, so r moves on just for those:
            // with parameters (value, var, var) the second uses refs[0] and the third refs[1].
            // Nothing is written back when the body throws.
            Store(refs[r++], frame.Vars[static_cast<size_t>(p.Slot)], arg.Kind == NK::Index ? VType::Variant : SlotType(arg));
        }
    }
    return pr.ResultSlot >= 0 ? frame.Vars[static_cast<size_t>(pr.ResultSlot)] : TfsValue();
}

void Exec::Resolve(int32_t n, LRef &ref)
{
    const Node &node = N(n);
    if (node.Kind == NK::Index) {
        // The inner part goes first, so indexes are stored from left to right: a[1][2] leaves Base
        // at a and Index as 1, 2.
        Resolve(node.A, ref);
        if (ref.Count >= static_cast<int>(std::size(ref.Index)))
            throw EfsError(MsgNotIndexable());
        ref.Index[ref.Count++] = Eval(node.B).ToInt();
        return;
    }
    ref.Base = &Slot(node);
}

void Exec::Store(LRef &ref, const TfsValue &value, VType type)
{
    TfsValue *target = ref.Base;
    for (int k = 0; k < ref.Count; ++k) {
        const int64_t index = ref.Index[k];
        // Characters have no slot of their own, so the string is copied, changed and put back
        // whole. Indexes start at 1 and the new value must be exactly one character: s[2] := 'x'
        // turns 'abc' into 'axc'.
        if (target->Type() == TfsType::String && k == ref.Count - 1) {
            QString s = target->ToString();
            const QString c = value.ToString();
            if (index < 1 || index > s.size() || c.size() != 1)
                throw EfsError(MsgIndex(index));
            s[static_cast<qsizetype>(index - 1)] = c[0];
            *target = TfsValue(s);
            return;
        }
        if (target->Type() != TfsType::Array)
            throw EfsError(MsgNotIndexable());
        target = &target->ElementRef(index);
    }
    *target = Coerce(value, type);
}

TfsValue Exec::Eval(int32_t i)
{
    const Node &n = N(i);
    switch (n.Kind) {
    case NK::Const: return P.Consts[static_cast<size_t>(n.X)];
    case NK::Global: return P.Globals[static_cast<size_t>(n.X)];
    case NK::Local: return FrameAt(n.A)->Vars[static_cast<size_t>(n.X)];
    case NK::Binary: {
        TfsValue l = Eval(n.A);
        // For And this returns when the left side is false, for Or when it is true. It applies to
        // booleans only; with a left operand of another type both sides are evaluated.
        if (l.Type() == TfsType::Bool && (n.Oper == Op::And || n.Oper == Op::Or) &&
            l.ToBool() == (n.Oper == Op::Or))
            return l; // the right operand cannot change the result
        const TfsValue r = Eval(n.B);
        switch (n.Oper) {
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge: return Compare(n.Oper, l, r);
        case Op::In: return InSet(l, r);
        default: return Arith(n.Oper, l, r);
        }
    }
    case NK::Unary: return n.Oper == Op::Neg ? Negate(Eval(n.A)) : LogicalNot(Eval(n.A));
    case NK::Call: return CallMethod(n);
    case NK::UserCall: return CallProc(n);
    case NK::Prop: {
        const TfsValue obj = Eval(n.A);
        const TfsProperty *prop = Property(n, obj);
        return prop->Get(obj.Instance(), *obj.Class(), prop->UpperName);
    }
    case NK::Index: {
        const TfsValue base = Eval(n.A);
        const int64_t index = Eval(n.B).ToInt();
        if (base.Type() == TfsType::String) {
            const QString s = base.ToString();
            if (index < 1 || index > s.size())
                throw EfsError(MsgIndex(index));
            return QString(s[static_cast<qsizetype>(index - 1)]);
        }
        if (base.Type() != TfsType::Array)
            throw EfsError(MsgNotIndexable());
        return base.Element(index);
    }
    case NK::SetCons: {
        // A set is handed over as a flat list of low and high pairs, a single value being its own
        // pair: [1, 5..7] gives 1, 1, 5, 7.
        std::vector<TfsValue> ranges;
        ranges.reserve(static_cast<size_t>(n.B) * 2);
        for (int32_t k = 0; k < n.B; ++k) {
            const Node &item = N(Item(n.A, k));
            if (item.Kind == NK::Range) {
                ranges.push_back(Eval(item.A));
                ranges.push_back(Eval(item.B));
            } else {
                ranges.push_back(Eval(Item(n.A, k)));
                ranges.push_back(ranges.back());
            }
        }
        return MakeSet(std::move(ranges));
    }
    case NK::Is: {
        const TfsValue v = Eval(n.A);
        return v.Type() == TfsType::Object && v.Class() &&
               v.Class()->InheritsFrom(P.Classes[static_cast<size_t>(n.X)]);
    }
    default: return TfsValue();
    }
}

// ---------------------------------------------------------------------------

Flow Exec::Block(int32_t start, int32_t count)
{
    for (int32_t k = 0; k < count; ++k) {
        const Flow f = Do(Item(start, k));
        // Break, Continue and Exit skip the rest of the block and are left to the enclosing
        // statement.
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

Flow Exec::Do(int32_t i)
{
    Step();
    const Node &n = N(i);
    FPos = n.Pos;
    switch (n.Kind) {
    case NK::Assign: {
        // The right side is evaluated before the target is resolved, so calls in it take effect
        // before the target's object or indexes are read.
        TfsValue value = Eval(n.B);
        const Node &t = N(n.A);
        if (t.Kind == NK::Global || t.Kind == NK::Local) {
            TfsValue &slot = Slot(t);
            // Flag carries the type the target takes; a Variant takes the value as it is, without
            // conversion.
            if (static_cast<VType>(n.Flag) == VType::Variant)
                slot = std::move(value);
            else
                slot = Coerce(value, static_cast<VType>(n.Flag));
        } else if (t.Kind == NK::Prop) {
            const TfsValue obj = Eval(t.A);
            const TfsProperty *prop = Property(t, obj);
            VType type = VType::Variant;
            SimpleType(fsUpperName(prop->TypeName), type);
            prop->Set(obj.Instance(), *obj.Class(), Coerce(value, type), prop->UpperName);
        } else {
            LRef ref;
            Resolve(n.A, ref);
            Store(ref, value, VType::Variant);
        }
        return Flow::Normal;
    }
    case NK::ExprStmt: Eval(n.A); return Flow::Normal;
    case NK::Compound: return Block(n.A, n.B);
    case NK::If:
        if (Eval(n.A).ToBool())
            return Do(n.B);
        return n.C >= 0 ? Do(n.C) : Flow::Normal;
    case NK::While:
        while (Eval(n.A).ToBool()) {
            const Flow f = Do(n.B);
            if (f == Flow::Break)
                break;
            if (f == Flow::Exit)
                return f;
            // Continue comes through here like a normal end, so the condition is tested again.
            // Each turn is counted besides the statements of the body.
            Step();
        }
        return Flow::Normal;
    case NK::Repeat:
        for (;;) {
            const Flow f = Block(n.A, n.B);
            if (f == Flow::Break)
                break;
            if (f == Flow::Exit)
                return f;
            FPos = N(n.C).Pos;
            if (Eval(n.C).ToBool())
                break;
            // An empty body runs no statement, so this count is what ends a REPEAT whose condition
            // never becomes true.
            Step();
        }
        return Flow::Normal;
    case NK::For: {
        const Node &var = N(n.A);
        // Both bounds are read once, before the first turn; changing their variables in the body
        // does not alter the number of turns.
        const int64_t from = Eval(n.B).ToInt();
        const int64_t to = Eval(n.C).ToInt();
        const VType type = static_cast<VType>(n.Flag);
        const bool down = n.Oper == Op::Sub;
        for (int64_t k = from; down ? k >= to : k <= to; down ? --k : ++k) {
            // The loop counts in k and copies it to the script's variable at each turn, so an
            // assignment to that variable in the body lasts only until the next turn.
            Slot(var) = Coerce(TfsValue(k), type == VType::Variant ? VType::Int : type);
            const Flow f = Do(n.D);
            if (f == Flow::Break)
                break;
            if (f == Flow::Exit)
                return f;
            Step();
            // Leaves before k would step past the last 64-bit value, which is undefined for signed
            // integers and could not end the loop by its condition.
            if (k == (down ? INT64_MIN : INT64_MAX))
                break;
        }
        return Flow::Normal;
    }
    case NK::Case: {
        // The selector is evaluated once and labels are tried in order; the first match runs and
        // later labels are not evaluated. A range includes both ends, so 3..5 matches 5.
        const TfsValue sel = Eval(n.A);
        for (int32_t b = 0; b < n.C; ++b) {
            const Node &branch = N(Item(n.B, b));
            for (int32_t l = 0; l < branch.B; ++l) {
                const Node &label = N(Item(branch.A, l));
                const bool match = label.Kind == NK::Range
                                       ? Compare(Op::Ge, sel, Eval(label.A)).ToBool() &&
                                             Compare(Op::Le, sel, Eval(label.B)).ToBool()
                                       : Compare(Op::Eq, sel, Eval(Item(branch.A, l))).ToBool();
                if (match)
                    return Do(branch.C);
            }
        }
        return n.D >= 0 ? Do(n.D) : Flow::Normal;
    }
    case NK::TryFinally: {
        Flow f;
        try {
            // An aborted run skips the FINALLY part, which would otherwise go on executing after
            // the limit was hit. Other exceptions run it and then continue outwards.
            f = Do(n.A);
        } catch (const AbortRun &) {
            throw;
        } catch (...) {
            Do(n.B);
            throw;
        }
        const Flow g = Do(n.B);
        // A Break, Continue or Exit in the FINALLY part replaces the way the TRY part ended.
        return g != Flow::Normal ? g : f;
    }
    case NK::TryExcept:
        try {
            return Do(n.A);
        } catch (const AbortRun &) {
            // Neither an aborted run nor exhausted memory may be swallowed by a script. The
            // bad_alloc handler has to stand before the one for std::exception, its base class.
            throw;
        } catch (const std::bad_alloc &) {
            throw;
        } catch (const std::exception &) {
            return Do(n.B);
        }
    case NK::With: {
        for (int32_t k = 0; k < n.B; ++k) {
            const Node &init = N(Item(n.A, k));
            const TfsValue obj = Eval(init.B);
            if (obj.Type() != TfsType::Object || !obj.Instance())
                throw EfsError(MsgNotAnObject());
            // Each object is evaluated once and kept in a slot for the body. Slots are filled in
            // order, so a later object expression can use an earlier one.
            Slot(N(init.A)) = obj;
        }
        return Do(n.C);
    }
    case NK::Break: return Flow::Break;
    case NK::Continue: return Flow::Continue;
    case NK::Exit: return Flow::Exit;
    default: return Flow::Normal;
    }
}

bool Exec::Run(QString &message, int32_t &pos)
{
    try {
        // Globals are set anew at the start of each run, but they live in the program, so their
        // final values remain there afterwards.
        InitVars(P.Inits, P.Globals);
        Do(P.Main);
        return true;
    } catch (const AbortRun &e) {
        message = e.Message;
    } catch (const std::bad_alloc &) {
        message = MsgOutOfMemory();
    } catch (const std::exception &e) {
        message = QString::fromStdString(e.what());
    }
    // The position last noted by Do, InitVars or an UNTIL condition, so it marks the statement,
    // not the exact operand that failed.
    pos = FPos;
    return false;
}

} // namespace

// Builds a fresh evaluator, so steps and stack depth count from zero for every run. message and
// pos are written only when the result is false.
bool Execute(TfsScript &script, TProgram &prog, QString &message, int32_t &pos)
{
    return Exec(script, prog).Run(message, pos);
}

} // namespace fs_detail
