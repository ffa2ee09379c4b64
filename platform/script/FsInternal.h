#pragma once
// Inner parts of the script interpreter: tokens, the tree, the parser and
// the evaluator. Not for use outside platform/script.

#include "FsScript.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

struct TfsArrayData {
    int64_t Lo = 0;
    std::vector<TfsValue> Items; // an array's elements; a set's ranges as pairs
};

namespace fs_detail {

// Largest array a script may make, and longest text it may build.
inline constexpr int64_t MaxArrayItems = 1'000'000;
inline constexpr qsizetype MaxStringLength = 1024 * 1024;

// The interpreter's own messages (Russian source texts, translated when
// shown). The syntax errors of the language come from its description.
QString MsgUndeclared(const QString &name);
QString MsgUnknownType(const QString &name);
QString MsgParamCount(const QString &name);
QString MsgUsesRefused();
QString MsgAddressRefused();
QString MsgStepLimit();
QString MsgTooDeep();
QString MsgOutOfMemory();
QString MsgUnterminatedString();
QString MsgNotAnObject();
QString MsgReadOnly(const QString &name);
QString MsgDivByZero();
QString MsgBadFloat();
QString MsgNotNumber(const QString &text);
QString MsgConvert(const char *from, const char *to);
QString MsgIndex(int64_t index);
QString MsgNotIndexable();
QString MsgStringTooLong();
QString MsgArrayTooLarge();
QString MsgUnknownLanguage(const QString &name);
QString MsgBadDeclaration(const QString &text);
QString MsgNotAProperty(const QString &cls, const QString &name);

// Declared kinds of variables; a value assigned is converted to the kind.
enum class VType : uint8_t { Variant, Int, Double, Bool, String, Object, Array };
// The kind of a type name; false when the name is no simple type.
bool SimpleType(const QString &upperName, VType &type);
// The value converted to the kind (EfsError when it cannot be).
TfsValue Coerce(const TfsValue &v, VType type);

enum class Tok : uint8_t {
    End, Ident, Keyword, Int, Float, String,
    Plus, Minus, Star, Slash, Eq, Ne, Lt, Le, Gt, Ge,
    LParen, RParen, LBracket, RBracket, Comma, Semicolon, Colon, Dot, DotDot, At, Other
};

enum class Kw : uint8_t {
    And, Array, Begin, Break, Case, Const, Continue, Div, Do, Downto, Else, End, Except, Exit, Finally, For,
    Function, Goto, If, In, Is, Label, Mod, Not, Of, Or, Procedure, Program, Repeat, Shl, Shr, Then, To, Try,
    Until, Uses, Var, While, With, Xor, None
};

struct Token {
    Tok Kind = Tok::End;
    Kw Key = Kw::None;
    int32_t Pos = 0;
    int64_t Int = 0;
    double Float = 0;
    int32_t Len = 0; // of the token's text
    QString Text;    // identifier in upper case; string literal
};

// Parse failure: message and offset in the text.
struct ParseError {
    QString Message;
    int32_t Pos;
};

class Lexer {
public:
    Lexer(const QString &text, bool extended) : FText(text), FExtended(extended) {}
    // The next token; ParseError for an unterminated string.
    void Next(Token &t);

private:
    void SkipBlanks();
    const QString &FText;
    bool FExtended;
    qsizetype FPos = 0;
};

enum class NK : uint8_t {
    // expressions
    Const, Global, Local, Prop, Index, Call, UserCall, Unary, Binary, SetCons, Range, Is,
    // statements
    Assign, ExprStmt, Compound, If, While, Repeat, For, Case, CaseBranch, TryFinally, TryExcept, With, Break,
    Continue, Exit, Empty
};

enum class Op : uint8_t {
    None, Add, Sub, Mul, Divide, IntDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Le, Gt, Ge, In, Neg, Not
};

struct Node {
    NK Kind;
    Op Oper = Op::None;
    uint8_t Flag = 0; // declared kind of an assignment target, direction of FOR
    int32_t A = -1, B = -1, C = -1, D = -1;
    int32_t X = -1; // constant, slot, property, method or procedure index
    int32_t Pos = 0;
};

// A property reference, resolved when the object's class is known.
struct PropRef {
    const TfsClass *Cls = nullptr;
    const TfsProperty *Prop = nullptr;
    QString Upper;
};

struct VarInit {
    int32_t Slot;
    VType Type;
    int32_t ArrayType = -1; // into TProgram::ArrayTypes
    int32_t Init = -1;      // expression node, or none
};

struct ArrayType {
    int64_t Lo, Hi;
    VType Elem;
    int32_t ElemArray = -1; // element array type, for array[..] of array[..]
};

struct Param {
    int32_t Slot;
    VType Type;
    bool ByRef;
};

struct Proc {
    QString Name;
    int Level = 1; // nesting; its locals are frames of this level
    std::vector<Param> Params;
    int32_t LocalCount = 0;
    int32_t ResultSlot = -1; // functions
    VType ResultType = VType::Variant;
    std::vector<VarInit> Inits;
    int32_t Body = -1;
};

struct TProgram {
    std::vector<Node> Nodes;
    std::vector<int32_t> Lists;
    std::vector<TfsValue> Consts;
    std::vector<PropRef> Props;
    std::vector<const TfsScript::TMethod *> Methods;
    std::vector<const TfsClass *> Classes;
    std::vector<ArrayType> ArrayTypes;
    std::vector<Proc> Procs;
    // Level 0: the script's variables and objects, then the program's own.
    std::vector<TfsValue> Globals;
    std::vector<VType> GlobalTypes;
    std::vector<const TfsClass *> GlobalClasses; // static class of objects
    std::vector<uint8_t> GlobalReadOnly;         // named objects, constants
    QHash<QString, int32_t> GlobalNames;
    std::vector<VarInit> Inits;
    int32_t Main = -1;

    // What a run again needs: the parse succeeded from this text and these
    // registrations (Stamp), the variables the program added itself
    // start as they did (Initial, slots from Own on), and the variables of
    // parent scripts it uses are read again (their values may change).
    bool Parsed = false;
    QString Text;
    bool Extended = false;
    uint64_t Stamp = 0;
    size_t Own = 0;
    std::vector<TfsValue> Initial;
    std::vector<std::pair<int32_t, const TfsScript::TGlobal *>> ParentGlobals;
};

// Adds a variable of level 0 to the program; its slot.
int32_t AddGlobal(TProgram &prog, const QString &upperName, VType type, const TfsClass *cls, bool readOnly,
                  const TfsValue &value);
// Parses the script's program into prog; ParseError on failure.
void Parse(const TfsScript &script, const TfsLanguage &lang, TProgram &prog);
// Runs a parsed program; false with the message and the offset of the
// statement that failed.
bool Execute(TfsScript &script, TProgram &prog, QString &message, int32_t &pos);

// Value operations of the evaluator.
TfsValue Arith(Op op, const TfsValue &l, const TfsValue &r);
TfsValue Compare(Op op, const TfsValue &l, const TfsValue &r);
TfsValue Negate(const TfsValue &v);
TfsValue LogicalNot(const TfsValue &v);
bool InSet(const TfsValue &v, const TfsValue &set);
TfsValue MakeSet(std::vector<TfsValue> &&ranges);

} // namespace fs_detail
