// PPMd variant G: context model, sub-allocator and carry-less range coder.
//
// The model lives in one memory area addressed by 32-bit offsets (0 is "no
// context"), so that a context takes one 12-byte unit (symbol count,
// frequency sum, statistics, suffix) and a symbol state 6 bytes (symbol,
// frequency, successor) whatever the width of a pointer. A context with one
// symbol keeps that state inside itself, over the frequency sum and the
// statistics reference.
//
// The variant keeps no copy of the text. Where the model has seen a symbol
// but not yet built the context that follows it, the symbol's successor is a
// pending context: a unit with symbol count 0 that stands for that place in
// the text. Its one state is filled in when the next symbol is known (that
// symbol and the pending context of the place after it), so a chain of
// pending contexts spells the text on from there. A pending context is never
// coded in: when a state leading to one is used again, the contexts it stands
// for are built, and the pending unit itself becomes the context of the
// highest order once the model is back at that order.
//
// The model never depends on the packed bytes except through the symbols it
// decodes, and every decoded symbol is one of the model's own, so a damaged
// block can only make the range decoder fail its own checks (a count outside
// the frequency sum, a range that collapses, input that runs out): those end
// the call with 0. The model's own invariants are checked where breaking one
// would reach outside the memory area; a broken one ends the call the same
// way.

#include "PPMCoder.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t UNIT_SIZE = 12;
constexpr int N_INDEXES = 38;
constexpr int INT_BITS = 7;
constexpr int PERIOD_BITS = 7;
constexpr int TOT_BITS = INT_BITS + PERIOD_BITS;
constexpr unsigned INTERVAL = 1u << INT_BITS;
constexpr unsigned BIN_SCALE = 1u << TOT_BITS;
constexpr unsigned MAX_FREQ = 124;
constexpr uint32_t TOP = 1u << 24;
constexpr uint32_t BOT = 1u << 15;
constexpr int SEE_ROWS = 43;
constexpr int SEE_COLS = 8;
// The lowest units of the area are held back until nothing else can serve
// an allocation, then handed out once as blocks of the largest class.
constexpr uint32_t RESERVE_BLOCKS = 128;
constexpr uint32_t RESERVE_BLOCK_UNITS = 128;

constexpr uint16_t InitBinEsc[16] = {15581, 7999, 22975, 18675, 24571, 21829, 25553, 23965,
                                     25761, 23228, 26162, 24657, 26870, 21659, 27594, 15024};
constexpr uint8_t ExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

struct TTables {
    uint8_t Indx2Units[N_INDEXES];
    uint8_t Units2Indx[128];
    uint8_t NS2Indx[256];
    uint8_t NS2BSIndx[256];

    TTables()
    {
        static const uint8_t small[12] = {1, 2, 3, 4, 6, 8, 10, 12, 15, 18, 21, 24};
        int k = 0;
        for (; k < 12; ++k)
            Indx2Units[k] = small[k];
        for (unsigned u = 28; k < N_INDEXES; ++k, u += 4)
            Indx2Units[k] = uint8_t(u);
        for (unsigned n = 1, i = 0; n <= 128; ++n) {
            while (Indx2Units[i] < n)
                ++i;
            Units2Indx[n - 1] = uint8_t(i);
        }
        for (int n = 0; n < 256; ++n) {
            NS2Indx[n] = uint8_t(n < 4 ? n : n < 12 ? 4 + (n - 4) / 2 : n < 44 ? 8 + (n - 12) / 4 : 16 + (n - 44) / 8);
            NS2BSIndx[n] = uint8_t(n < 6 ? 2 * n : n < 50 ? 12 : 14);
        }
    }
};

const TTables &Tab()
{
    static const TTables t;
    return t;
}

// Damaged packed data (or an inconsistency the model cannot go on from).
struct EPPMData {};

struct TState {
    uint8_t Symbol;
    uint8_t Freq;
    uint8_t Succ[4];
};
static_assert(sizeof(TState) == 6);

inline uint32_t Successor(const TState *s)
{
    uint32_t v;
    std::memcpy(&v, s->Succ, 4);
    return v;
}
inline void SetSuccessor(TState *s, uint32_t v) { std::memcpy(s->Succ, &v, 4); }

// NumStats 0 marks a pending context.
struct TContext {
    uint16_t NumStats;
    uint16_t SummFreq;
    uint32_t Stats;
    uint32_t Suffix;
};
static_assert(sizeof(TContext) == UNIT_SIZE);

inline TState *OneState(TContext *c) { return reinterpret_cast<TState *>(reinterpret_cast<uint8_t *>(c) + 2); }

struct TSEE2Context {
    uint16_t Summ;
    uint8_t Shift;
    uint8_t Count;

    void Init(unsigned initVal)
    {
        Shift = PERIOD_BITS - 4;
        Summ = uint16_t(initVal << Shift);
        Count = 3;
    }
    // The variant keeps only the low 10 bits of the mean.
    unsigned GetMean()
    {
        const unsigned r = Summ >> Shift;
        Summ = uint16_t(Summ - r);
        const unsigned m = r & 0x3FF;
        return m + (m == 0);
    }
    void Update()
    {
        if (Shift < PERIOD_BITS && --Count == 0) {
            Summ = uint16_t(Summ + Summ);
            Count = uint8_t(3 << Shift++);
        }
    }
};

struct TSubRange {
    uint32_t LowCount, HighCount, Scale;
};

class TRangeEncoder {
public:
    explicit TRangeEncoder(QByteArray &out) : FOut(out) {}

    void Encode(const TSubRange &r)
    {
        Range /= r.Scale;
        if (Range == 0)
            throw EPPMData();
        Low += r.LowCount * Range;
        Range *= r.HighCount - r.LowCount;
    }
    void EncodeShift(const TSubRange &r, int shift)
    {
        Range >>= shift;
        Low += r.LowCount * Range;
        Range *= r.HighCount - r.LowCount;
    }
    void Normalize()
    {
        while ((Low ^ (Low + Range)) < TOP || (Range < BOT && ((Range = (0u - Low) & (BOT - 1)), true))) {
            FOut.append(char(Low >> 24));
            Range <<= 8;
            Low <<= 8;
        }
    }
    void Flush()
    {
        for (int i = 0; i < 4; ++i) {
            FOut.append(char(Low >> 24));
            Low <<= 8;
        }
    }

private:
    QByteArray &FOut;
    uint32_t Low = 0;
    uint32_t Range = 0xFFFFFFFF;
};

class TRangeDecoder {
public:
    TRangeDecoder(const uint8_t *in, const uint8_t *end) : FIn(in), FEnd(end)
    {
        for (int i = 0; i < 4; ++i)
            Code = (Code << 8) | Next();
    }

    uint32_t GetCurrentCount(uint32_t scale)
    {
        Range /= scale;
        if (Range == 0)
            throw EPPMData();
        const uint32_t count = (Code - Low) / Range;
        if (count >= scale)
            throw EPPMData();
        return count;
    }
    uint32_t GetCurrentShiftCount(int shift)
    {
        Range >>= shift;
        const uint32_t count = (Code - Low) / Range;
        if (count >= (1u << shift))
            throw EPPMData();
        return count;
    }
    void RemoveSubrange(const TSubRange &r)
    {
        Low += Range * r.LowCount;
        Range *= r.HighCount - r.LowCount;
    }
    void Normalize()
    {
        while ((Low ^ (Low + Range)) < TOP || (Range < BOT && ((Range = (0u - Low) & (BOT - 1)), true))) {
            Code = (Code << 8) | Next();
            Range <<= 8;
            Low <<= 8;
        }
    }

private:
    // The decoder reads exactly the bytes the encoder wrote; needing more
    // means the block was cut short.
    uint8_t Next()
    {
        if (FIn == FEnd)
            throw EPPMData();
        return *FIn++;
    }

    const uint8_t *FIn;
    const uint8_t *FEnd;
    uint32_t Low = 0;
    uint32_t Code = 0;
    uint32_t Range = 0xFFFFFFFF;
};

// ---------------------------------------------------------------- memory

// Units of 12 bytes in 38 size classes, each class a singly linked list of
// free blocks. Contexts are taken from the top of the area downwards,
// statistics from the bottom upwards; free blocks are never merged.
class TSubAllocator {
public:
    TSubAllocator() = default;
    ~TSubAllocator()
    {
        if (Base)
            munmap(Base, MappedSize);
    }
    TSubAllocator(const TSubAllocator &) = delete;
    TSubAllocator &operator=(const TSubAllocator &) = delete;

    // Mapped directly: pages come only when the model touches them, so a
    // large model costs what a block uses of it. The first unit stays unused
    // so that offset 0 can mean "none".
    bool Start(int memoryMiB)
    {
        Units = uint32_t((uint64_t(memoryMiB) << 20) / UNIT_SIZE);
        MappedSize = size_t(HeapStart) + size_t(Units) * UNIT_SIZE;
        void *p = mmap(nullptr, MappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        Base = p == MAP_FAILED ? nullptr : static_cast<uint8_t *>(p);
        return Base != nullptr && Units >= RESERVE_BLOCKS * RESERVE_BLOCK_UNITS;
    }

    void Init()
    {
        std::fill(std::begin(FreeList), std::end(FreeList), 0u);
        Reserve = HeapStart;
        LoUnit = HeapStart + U2B(RESERVE_BLOCKS * RESERVE_BLOCK_UNITS);
        HiUnit = HeapStart + U2B(Units);
    }

    uint8_t *Mem() const { return Base; }

    uint32_t AllocContext()
    {
        if (HiUnit != LoUnit)
            return HiUnit -= UNIT_SIZE;
        return AllocUnits(1);
    }

    uint32_t AllocUnits(unsigned nu)
    {
        const TTables &t = Tab();
        const int indx = t.Units2Indx[nu - 1];
        if (FreeList[indx])
            return RemoveNode(indx);
        const uint32_t bytes = U2B(t.Indx2Units[indx]);
        if (HiUnit - LoUnit >= bytes) {
            const uint32_t p = LoUnit;
            LoUnit += bytes;
            return p;
        }
        if (Reserve) {
            for (uint32_t i = 0; i < RESERVE_BLOCKS; ++i)
                InsertNode(Reserve + U2B(i * RESERVE_BLOCK_UNITS), N_INDEXES - 1);
            Reserve = 0;
        }
        for (int i = indx + 1; i < N_INDEXES; ++i) {
            if (FreeList[i]) {
                const uint32_t p = RemoveNode(i);
                SplitBlock(p, i, indx);
                return p;
            }
        }
        return 0;
    }

    // A block that changes size class moves: a new one is allocated, the
    // units copied and the old block freed.
    uint32_t ExpandUnits(uint32_t oldPtr, unsigned oldNU)
    {
        const int i0 = Tab().Units2Indx[oldNU - 1];
        const int i1 = Tab().Units2Indx[oldNU];
        if (i0 == i1)
            return oldPtr;
        const uint32_t p = AllocUnits(oldNU + 1);
        if (p) {
            std::memcpy(Base + p, Base + oldPtr, U2B(oldNU));
            InsertNode(oldPtr, i0);
        }
        return p;
    }

    uint32_t ShrinkUnits(uint32_t oldPtr, unsigned oldNU, unsigned newNU)
    {
        const int i0 = Tab().Units2Indx[oldNU - 1];
        const int i1 = Tab().Units2Indx[newNU - 1];
        if (i0 == i1)
            return oldPtr;
        if (FreeList[i1]) {
            const uint32_t p = RemoveNode(i1);
            std::memcpy(Base + p, Base + oldPtr, U2B(newNU));
            InsertNode(oldPtr, i0);
            return p;
        }
        SplitBlock(oldPtr, i0, i1);
        return oldPtr;
    }

    void FreeUnits(uint32_t p, unsigned nu) { InsertNode(p, Tab().Units2Indx[nu - 1]); }

private:
    static constexpr uint32_t HeapStart = UNIT_SIZE;
    static uint32_t U2B(uint32_t nu) { return nu * UNIT_SIZE; }

    void InsertNode(uint32_t p, int indx)
    {
        std::memcpy(Base + p, &FreeList[indx], 4);
        FreeList[indx] = p;
    }

    uint32_t RemoveNode(int indx)
    {
        const uint32_t p = FreeList[indx];
        std::memcpy(&FreeList[indx], Base + p, 4);
        return p;
    }

    // The tail of a block cut down to the new class goes back to the free
    // lists as at most two blocks.
    void SplitBlock(uint32_t p, int oldIndx, int newIndx)
    {
        const TTables &t = Tab();
        unsigned uDiff = t.Indx2Units[oldIndx] - t.Indx2Units[newIndx];
        p += U2B(t.Indx2Units[newIndx]);
        int i = t.Units2Indx[uDiff - 1];
        if (t.Indx2Units[i] != uDiff) {
            InsertNode(p, --i);
            p += U2B(t.Indx2Units[i]);
            uDiff -= t.Indx2Units[i];
        }
        InsertNode(p, t.Units2Indx[uDiff - 1]);
    }

    uint8_t *Base = nullptr;
    size_t MappedSize = 0;
    uint32_t Units = 0;
    uint32_t FreeList[N_INDEXES] = {};
    uint32_t Reserve = 0, LoUnit = 0, HiUnit = 0;
};

// ---------------------------------------------------------------- model

class TPPMModel {
public:
    bool Start(int memoryMiB, int maxOrder)
    {
        if (!Memory.Start(memoryMiB))
            return false;
        Base = Memory.Mem();
        EscCount = 1;
        MaxOrder = maxOrder;
        DummySEE2Cont.Summ = 0;
        DummySEE2Cont.Shift = PERIOD_BITS;
        DummySEE2Cont.Count = 64;
        RestartModel();
        return true;
    }

    void Encode(const uint8_t *in, int64_t count, QByteArray &out);
    int64_t Decode(const uint8_t *in, const uint8_t *end, uint8_t *out, int64_t capacity);

private:
    TContext *Ctx(uint32_t off) const { return off ? reinterpret_cast<TContext *>(Base + off) : nullptr; }
    TState *St(uint32_t off) const { return reinterpret_cast<TState *>(Base + off); }
    uint32_t Off(const void *p) const { return uint32_t(static_cast<const uint8_t *>(p) - Base); }
    // The context a successor names, or nullptr for none or a pending one.
    TContext *RealContext(uint32_t off) const
    {
        TContext *c = Ctx(off);
        return c && c->NumStats ? c : nullptr;
    }
    TContext *Suffix(const TContext *c) const
    {
        TContext *s = Ctx(c->Suffix);
        if (!s)
            throw EPPMData();
        return s;
    }
    TState *FindState(TContext *c, uint8_t symbol) const
    {
        if (c->NumStats == 1)
            return OneState(c);
        TState *s = St(c->Stats), *end = s + c->NumStats;
        while (s != end && s->Symbol != symbol)
            ++s;
        if (s == end)
            throw EPPMData();
        return s;
    }

    void RestartModel();
    void ClearMask()
    {
        EscCount = 1;
        std::memset(CharMask, 0, sizeof CharMask);
    }
    bool MakeRoot(int skip, TState *p);
    void UpdateModel();
    bool AddSymbolToContexts(const TState &fs, uint32_t successor);
    void Rescale(TContext *mc);
    TSEE2Context *MakeEscFreq2(TContext *mc, int diff);
    uint16_t &BinProb(TContext *mc);
    void FirstSymbol(TContext *mc, TState *p);
    void Update1(TContext *mc, TState *p);
    void Update2(TContext *mc, TState *p);
    void MaskAll(TContext *mc);
    // After a symbol: either step to its successor or update the model.
    void NextContext();
    // Walks to the next suffix that has unmasked symbols; false at the end.
    bool EscapeToSuffix();

    void BinSymbol(TContext *mc, uint16_t &bs, bool found);
    void EncodeBinSymbol(TContext *mc, int symbol);
    void EncodeSymbol1(TContext *mc, int symbol);
    void EncodeSymbol2(TContext *mc, int symbol);
    void DecodeBinSymbol(TContext *mc, TRangeDecoder &rc);
    void DecodeSymbol1(TContext *mc, TRangeDecoder &rc);
    void DecodeSymbol2(TContext *mc, TRangeDecoder &rc);

    TSubAllocator Memory;
    uint8_t *Base = nullptr;

    // MinContext: where the current symbol is coded; MedContext: where its
    // coding began; MaxContext: the pending context of the current place in
    // the text (or a real one once the model is back at the highest order).
    TContext *MinContext = nullptr;
    TContext *MedContext = nullptr;
    TContext *MaxContext = nullptr;
    TState *FoundState = nullptr;
    int NumMasked = 0;
    int InitEsc = 0;
    int OrderFall = 0;
    int MaxOrder = 0;
    uint8_t EscCount = 0;
    uint8_t PrevSuccess = 0;
    uint8_t CharMask[256] = {};
    TSubRange SubRange = {};
    TSEE2Context SEE2Cont[SEE_ROWS][SEE_COLS] = {};
    TSEE2Context DummySEE2Cont = {};
    uint16_t BinSumm[128][16] = {};
};

// The model starts (and starts again when its memory runs out) as if the
// data were preceded by zero bytes: the order-0 context with every symbol
// once, then a chain of one-symbol contexts for the symbol 0 up to order
// MaxOrder - 1, and a pending context above them. Coding begins in the
// order MaxOrder - 1 context.
void TPPMModel::RestartModel()
{
    std::memset(CharMask, 0, sizeof CharMask);
    Memory.Init();
    PrevSuccess = 0;
    OrderFall = 1;

    TContext *root = Ctx(Memory.AllocContext());
    root->NumStats = 256;
    root->SummFreq = 256 + 1;
    root->Suffix = 0;
    root->Stats = Memory.AllocUnits(256 / 2);
    TState *stats = St(root->Stats);
    for (int i = 0; i < 256; ++i) {
        stats[i].Symbol = uint8_t(i);
        stats[i].Freq = 1;
        SetSuccessor(&stats[i], 0);
    }
    TContext *pc = root;
    TState *up = &stats[0];
    for (int order = 1;; ++order) {
        TContext *c = Ctx(Memory.AllocContext());
        c->NumStats = 1;
        c->Suffix = Off(pc);
        SetSuccessor(up, Off(c));
        pc = c;
        if (order == MaxOrder) {
            c->NumStats = 0;
            break;
        }
        up = OneState(c);
        up->Symbol = 0;
        up->Freq = 1;
    }
    MaxContext = pc;
    MedContext = MinContext = Ctx(pc->Suffix);

    for (int i = 0; i < 128; ++i)
        for (int k = 0; k < 16; ++k)
            BinSumm[i][k] = uint16_t(BIN_SCALE - InitBinEsc[k] / (i + 2));
    for (int i = 0; i < SEE_ROWS; ++i)
        for (int k = 0; k < SEE_COLS; ++k)
            SEE2Cont[i][k].Init(4 * i + 10);
}

// Builds the contexts that the pending successor of FoundState stands for.
// Down the suffixes of MinContext the states of the found symbol that still
// lead to that pending context are collected (FoundState itself first when
// skip is 0; skip 2 starts one suffix lower, for the state whose successor
// is the pending context itself); below them the first state with another
// successor names the context the new chain hangs from. Each collected
// state gets a new one-symbol context whose symbol is the one that followed
// in the text. Back at the highest order the pending context itself becomes
// the top of the chain.
bool TPPMModel::MakeRoot(int skip, TState *p)
{
    TContext *pc = MinContext;
    const uint32_t upBranch = Successor(FoundState);
    const uint8_t symbol = FoundState->Symbol;
    TState *ps[PPM_MAX_ORDER + 2];
    int n = 0;
    auto push = [&](TState *s) {
        if (n == int(std::size(ps)))
            throw EPPMData();
        ps[n++] = s;
    };
    bool walk = true;
    if (skip == 0) {
        push(FoundState);
        walk = pc->Suffix != 0;
    } else if (skip == 2) {
        pc = Suffix(pc);
    }
    if (walk && p) {
        pc = Suffix(pc);
        if (Successor(p) != upBranch) {
            pc = Ctx(Successor(p));
            walk = false;
        } else {
            push(p);
            walk = pc->Suffix != 0;
        }
    }
    if (walk) {
        do {
            pc = Suffix(pc);
            TState *s = FindState(pc, symbol);
            if (Successor(s) != upBranch) {
                pc = Ctx(Successor(s));
                break;
            }
            push(s);
        } while (pc->Suffix);
    }
    TContext *upc = Ctx(upBranch);
    if (!pc || !pc->NumStats || !upc)
        throw EPPMData();

    TState *up = OneState(upc);
    if (pc->NumStats != 1) {
        const TState *s = FindState(pc, up->Symbol);
        const unsigned cf = s->Freq - 1u;
        const unsigned s0 = pc->SummFreq - pc->NumStats - cf;
        unsigned f;
        if (2 * cf <= s0)
            f = 5 * cf > s0;
        else if (s0 != 0) // a context always keeps some escape frequency
            f = (2 * cf + 3 * s0 - 1) / (2 * s0);
        else
            throw EPPMData();
        up->Freq = uint8_t(1 + f);
    } else {
        up->Freq = OneState(pc)->Freq;
    }
    while (n) {
        const uint32_t c = Memory.AllocContext();
        if (!c)
            return false;
        TContext *child = Ctx(c);
        child->NumStats = 1;
        *OneState(child) = *up;
        child->Suffix = Off(pc);
        SetSuccessor(ps[--n], c);
        pc = child;
    }
    if (OrderFall == 0) {
        upc->NumStats = 1;
        upc->Suffix = Off(pc);
    }
    return true;
}

// Adds the symbol of fs to every context from MedContext down to (not
// including) MinContext, where it was found; successor is where it leads.
bool TPPMModel::AddSymbolToContexts(const TState &fs, uint32_t successor)
{
    const unsigned ns = MinContext->NumStats;
    const unsigned s0 = MinContext->SummFreq - ns - (fs.Freq - 1u);
    for (TContext *pc = MedContext; pc != MinContext; pc = Suffix(pc)) {
        unsigned ns1 = pc->NumStats;
        if (ns1 == 0 || ns1 >= 256)
            throw EPPMData();
        if (ns1 != 1) {
            if ((ns1 & 1) == 0) {
                const uint32_t s = Memory.ExpandUnits(pc->Stats, ns1 >> 1);
                if (!s)
                    return false;
                pc->Stats = s;
            }
            pc->SummFreq = uint16_t(pc->SummFreq + (2 * ns1 < ns) +
                                    2 * ((4 * ns1 <= ns) & (pc->SummFreq <= 8 * ns1)));
        } else {
            const uint32_t s = Memory.AllocUnits(1);
            if (!s)
                return false;
            TState *np = St(s);
            *np = *OneState(pc);
            pc->Stats = s;
            if (np->Freq < MAX_FREQ / 4 - 1)
                np->Freq = uint8_t(np->Freq + np->Freq);
            else
                np->Freq = MAX_FREQ - 4;
            pc->SummFreq = uint16_t(np->Freq + InitEsc + (ns > 3));
        }
        unsigned cf = 2 * fs.Freq * (pc->SummFreq + 6u);
        const unsigned sf = s0 + pc->SummFreq;
        if (cf < 6 * sf) {
            cf = 1 + (cf > sf) + (cf >= 4 * sf);
            pc->SummFreq += 3;
        } else {
            cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
            pc->SummFreq = uint16_t(pc->SummFreq + cf);
        }
        TState *np = St(pc->Stats) + ns1;
        SetSuccessor(np, successor);
        np->Symbol = fs.Symbol;
        np->Freq = uint8_t(cf);
        pc->NumStats = uint16_t(ns1 + 1);
    }
    return true;
}

void TPPMModel::UpdateModel()
{
    const TState fs = *FoundState;
    TState *p = nullptr;
    if (fs.Freq < MAX_FREQ / 4 && MinContext->Suffix) {
        TContext *pc = Ctx(MinContext->Suffix);
        if (pc->NumStats != 1) {
            p = FindState(pc, fs.Symbol);
            if (p != St(pc->Stats) && p[0].Freq >= p[-1].Freq) {
                std::swap(p[0], p[-1]);
                --p;
            }
            if (p->Freq < 7 * MAX_FREQ / 8) {
                p->Freq += 2;
                pc->SummFreq += 2;
            }
        } else {
            p = OneState(pc);
            p->Freq += (p->Freq < 32);
        }
    }

    if (OrderFall == 0) {
        // Back at the highest order on a pending successor.
        if (!MakeRoot(2, nullptr))
            goto RESTART_MODEL;
        MinContext = MedContext = RealContext(Successor(&fs));
        if (!MinContext)
            throw EPPMData();
        return;
    }
    {
        uint32_t successor;
        int skip = 0;
        if (--OrderFall == 0) {
            successor = Successor(&fs);
            skip = 1;
        } else {
            successor = Memory.AllocContext();
            if (!successor)
                goto RESTART_MODEL;
            TContext *pending = Ctx(successor);
            pending->NumStats = 0;
            pending->Suffix = 0;
        }
        if (!successor)
            throw EPPMData();
        if (MaxContext->NumStats == 0) {
            TState *s = OneState(MaxContext);
            s->Symbol = fs.Symbol;
            SetSuccessor(s, successor);
        }
        if (!AddSymbolToContexts(fs, successor))
            goto RESTART_MODEL;
        if (Successor(&fs)) {
            if (Ctx(Successor(&fs))->NumStats == 0 && !MakeRoot(skip, p))
                goto RESTART_MODEL;
            MinContext = RealContext(Successor(FoundState));
            if (!MinContext)
                throw EPPMData();
        } else {
            SetSuccessor(FoundState, successor);
            ++OrderFall;
        }
        MedContext = MinContext;
        MaxContext = Ctx(successor);
        return;
    }
RESTART_MODEL:
    RestartModel();
    EscCount = 0;
}

void TPPMModel::Rescale(TContext *mc)
{
    const int oldNS = mc->NumStats;
    int i = mc->NumStats - 1;
    TState *stats = St(mc->Stats);
    TState *p = FoundState;
    for (; p != stats; --p)
        std::swap(p[0], p[-1]);
    stats->Freq += 4;
    mc->SummFreq += 4;
    int escFreq = mc->SummFreq - p->Freq;
    const int adder = OrderFall != 0;
    p->Freq = uint8_t((p->Freq + adder) >> 1);
    mc->SummFreq = p->Freq;
    do {
        escFreq -= (++p)->Freq;
        p->Freq = uint8_t((p->Freq + adder) >> 1);
        mc->SummFreq = uint16_t(mc->SummFreq + p->Freq);
        if (p[0].Freq > p[-1].Freq) {
            const TState tmp = *p;
            TState *p1 = p;
            do {
                p1[0] = p1[-1];
            } while (--p1 != stats && tmp.Freq > p1[-1].Freq);
            *p1 = tmp;
        }
    } while (--i);
    if (p->Freq == 0) {
        do {
            ++i;
        } while ((--p)->Freq == 0);
        escFreq += i;
        mc->NumStats = uint16_t(mc->NumStats - i);
        if (mc->NumStats == 1) {
            TState tmp = *stats;
            do {
                tmp.Freq = uint8_t(tmp.Freq - (tmp.Freq >> 1));
                escFreq >>= 1;
            } while (escFreq > 1);
            Memory.FreeUnits(Off(stats), (oldNS + 1) >> 1);
            *(FoundState = OneState(mc)) = tmp;
            return;
        }
    }
    escFreq -= escFreq >> 1;
    mc->SummFreq = uint16_t(mc->SummFreq + escFreq);
    const unsigned n0 = (oldNS + 1) >> 1, n1 = (mc->NumStats + 1u) >> 1;
    if (n0 != n1)
        mc->Stats = Memory.ShrinkUnits(mc->Stats, n0, n1);
    FoundState = St(mc->Stats);
}

TSEE2Context *TPPMModel::MakeEscFreq2(TContext *mc, int diff)
{
    if (mc->NumStats != 256) {
        const TContext *suffix = Ctx(mc->Suffix);
        const int suffixStats = suffix ? suffix->NumStats : 256;
        TSEE2Context *see = &SEE2Cont[Tab().NS2Indx[diff - 1]]
                                     [(diff < suffixStats - mc->NumStats) + 2 * (mc->SummFreq < 11 * mc->NumStats) +
                                      4 * (NumMasked > diff)];
        SubRange.Scale = see->GetMean();
        return see;
    }
    SubRange.Scale = 1;
    return &DummySEE2Cont;
}

uint16_t &TPPMModel::BinProb(TContext *mc)
{
    const TState *rs = OneState(mc);
    const TContext *suffix = Ctx(mc->Suffix);
    const int suffixStats = suffix && suffix->NumStats ? suffix->NumStats : 256;
    return BinSumm[std::min<unsigned>(rs->Freq, 128) - 1][PrevSuccess + Tab().NS2BSIndx[suffixStats - 1]];
}

// The most probable symbol of a context was coded.
void TPPMModel::FirstSymbol(TContext *mc, TState *p)
{
    SubRange.LowCount = 0;
    SubRange.HighCount = p->Freq;
    PrevSuccess = 2 * SubRange.HighCount > SubRange.Scale;
    (FoundState = p)->Freq += 4;
    mc->SummFreq += 4;
    if (p->Freq > MAX_FREQ)
        Rescale(mc);
}

void TPPMModel::Update1(TContext *mc, TState *p)
{
    (FoundState = p)->Freq += 4;
    mc->SummFreq += 4;
    if (p[0].Freq > p[-1].Freq) {
        std::swap(p[0], p[-1]);
        FoundState = --p;
        if (p->Freq > MAX_FREQ)
            Rescale(mc);
    }
}

void TPPMModel::Update2(TContext *mc, TState *p)
{
    (FoundState = p)->Freq += 4;
    mc->SummFreq += 4;
    if (p->Freq > MAX_FREQ)
        Rescale(mc);
    ++EscCount;
}

void TPPMModel::MaskAll(TContext *mc)
{
    TState *s = St(mc->Stats);
    for (int i = 0; i < mc->NumStats; ++i)
        CharMask[s[i].Symbol] = EscCount;
    NumMasked = mc->NumStats;
    FoundState = nullptr;
}

// At the highest order a symbol that leads to a built context moves the
// model straight on; everything else updates it.
void TPPMModel::NextContext()
{
    TContext *next = OrderFall == 0 ? RealContext(Successor(FoundState)) : nullptr;
    if (next) {
        MinContext = MedContext = next;
    } else {
        UpdateModel();
        if (EscCount == 0)
            ClearMask();
    }
}

bool TPPMModel::EscapeToSuffix()
{
    do {
        ++OrderFall;
        MinContext = Ctx(MinContext->Suffix);
        if (!MinContext)
            return false;
    } while (MinContext->NumStats <= NumMasked);
    return true;
}

// ---------------------------------------------------------------- encoding

void TPPMModel::EncodeBinSymbol(TContext *mc, int symbol)
{
    BinSymbol(mc, BinProb(mc), OneState(mc)->Symbol == symbol);
}

// The one symbol of a binary context was coded (found) or escaped from.
void TPPMModel::BinSymbol(TContext *mc, uint16_t &bs, bool found)
{
    TState *rs = OneState(mc);
    const unsigned mean = (bs + (1u << (PERIOD_BITS - 2))) >> PERIOD_BITS;
    if (found) {
        FoundState = rs;
        rs->Freq += (rs->Freq < 128);
        SubRange.LowCount = 0;
        SubRange.HighCount = bs;
        bs = uint16_t(bs + INTERVAL - mean);
        PrevSuccess = 1;
    } else {
        SubRange.LowCount = bs;
        bs = uint16_t(bs - mean);
        SubRange.HighCount = BIN_SCALE;
        InitEsc = ExpEscape[std::min(bs >> 10, 15)];
        NumMasked = 1;
        CharMask[rs->Symbol] = EscCount;
        PrevSuccess = 0;
        FoundState = nullptr;
    }
}

void TPPMModel::EncodeSymbol1(TContext *mc, int symbol)
{
    TState *p = St(mc->Stats);
    SubRange.Scale = mc->SummFreq;
    if (p->Symbol == symbol) {
        FirstSymbol(mc, p);
        return;
    }
    PrevSuccess = 0;
    unsigned lo = p->Freq;
    for (int i = mc->NumStats - 1; i > 0; --i) {
        ++p;
        if (p->Symbol == symbol) {
            SubRange.LowCount = lo;
            SubRange.HighCount = lo + p->Freq;
            Update1(mc, p);
            return;
        }
        lo += p->Freq;
    }
    SubRange.LowCount = lo;
    SubRange.HighCount = SubRange.Scale;
    MaskAll(mc);
}

void TPPMModel::EncodeSymbol2(TContext *mc, int symbol)
{
    int i = mc->NumStats - NumMasked;
    TSEE2Context *see = MakeEscFreq2(mc, i);
    TState *p = St(mc->Stats), *end = p + mc->NumStats;
    TState *found = nullptr;
    unsigned hi = 0;
    for (; p != end && i > 0; ++p) {
        if (CharMask[p->Symbol] == EscCount)
            continue;
        --i;
        hi += p->Freq;
        if (found)
            continue;
        if (p->Symbol == symbol) {
            found = p;
            SubRange.LowCount = hi - p->Freq;
            SubRange.HighCount = hi;
        } else {
            CharMask[p->Symbol] = EscCount;
        }
    }
    SubRange.Scale += hi;
    if (found) {
        see->Update();
        Update2(mc, found);
        return;
    }
    SubRange.LowCount = hi;
    SubRange.HighCount = SubRange.Scale;
    see->Summ = uint16_t(see->Summ + SubRange.Scale);
    NumMasked = mc->NumStats;
}

void TPPMModel::Encode(const uint8_t *in, int64_t count, QByteArray &out)
{
    TRangeEncoder rc(out);
    for (int64_t pos = 0;; ++pos) {
        const int c = pos < count ? in[pos] : -1;
        if (MinContext->NumStats != 1) {
            EncodeSymbol1(MinContext, c);
            rc.Encode(SubRange);
        } else {
            EncodeBinSymbol(MinContext, c);
            rc.EncodeShift(SubRange, TOT_BITS);
        }
        while (!FoundState) {
            rc.Normalize();
            if (!EscapeToSuffix()) {
                rc.Flush();
                return;
            }
            EncodeSymbol2(MinContext, c);
            rc.Encode(SubRange);
        }
        NextContext();
        rc.Normalize();
    }
}

// ---------------------------------------------------------------- decoding

void TPPMModel::DecodeBinSymbol(TContext *mc, TRangeDecoder &rc)
{
    uint16_t &bs = BinProb(mc);
    BinSymbol(mc, bs, rc.GetCurrentShiftCount(TOT_BITS) < bs);
}

void TPPMModel::DecodeSymbol1(TContext *mc, TRangeDecoder &rc)
{
    TState *p = St(mc->Stats);
    SubRange.Scale = mc->SummFreq;
    const uint32_t count = rc.GetCurrentCount(SubRange.Scale);
    unsigned hi = p->Freq;
    if (count < hi) {
        FirstSymbol(mc, p);
        return;
    }
    PrevSuccess = 0;
    for (int i = mc->NumStats - 1; i > 0; --i) {
        ++p;
        hi += p->Freq;
        if (hi > count) {
            SubRange.LowCount = hi - p->Freq;
            SubRange.HighCount = hi;
            Update1(mc, p);
            return;
        }
    }
    SubRange.LowCount = hi;
    SubRange.HighCount = SubRange.Scale;
    MaskAll(mc);
}

void TPPMModel::DecodeSymbol2(TContext *mc, TRangeDecoder &rc)
{
    int i = mc->NumStats - NumMasked;
    TSEE2Context *see = MakeEscFreq2(mc, i);
    TState *ps[256];
    int n = 0;
    unsigned hi = 0;
    for (TState *p = St(mc->Stats), *end = p + mc->NumStats; p != end && i > 0; ++p) {
        if (CharMask[p->Symbol] == EscCount)
            continue;
        --i;
        hi += p->Freq;
        ps[n++] = p;
    }
    SubRange.Scale += hi;
    const uint32_t count = rc.GetCurrentCount(SubRange.Scale);
    if (count < hi) {
        unsigned h = 0;
        int k = 0;
        while ((h += ps[k]->Freq) <= count)
            ++k;
        SubRange.LowCount = h - ps[k]->Freq;
        SubRange.HighCount = h;
        see->Update();
        Update2(mc, ps[k]);
        return;
    }
    SubRange.LowCount = hi;
    SubRange.HighCount = SubRange.Scale;
    for (int k = 0; k < n; ++k)
        CharMask[ps[k]->Symbol] = EscCount;
    see->Summ = uint16_t(see->Summ + SubRange.Scale);
    NumMasked = mc->NumStats;
}

int64_t TPPMModel::Decode(const uint8_t *in, const uint8_t *end, uint8_t *out, int64_t capacity)
{
    TRangeDecoder rc(in, end);
    int64_t produced = 0;
    for (;;) {
        if (MinContext->NumStats != 1)
            DecodeSymbol1(MinContext, rc);
        else
            DecodeBinSymbol(MinContext, rc);
        rc.RemoveSubrange(SubRange);
        while (!FoundState) {
            rc.Normalize();
            if (!EscapeToSuffix())
                return produced;
            DecodeSymbol2(MinContext, rc);
            rc.RemoveSubrange(SubRange);
        }
        if (produced == capacity)
            return capacity + 1;
        out[produced++] = FoundState->Symbol;
        NextContext();
        rc.Normalize();
    }
}

bool ValidParameters(int order, int memoryMiB)
{
    return order >= PPM_MIN_ORDER && order <= PPM_MAX_ORDER && memoryMiB >= 1 && memoryMiB <= PPM_MAX_MEMORY_MIB;
}

} // namespace

uint32_t PPMInfoWord(int order, int memoryMiB)
{
    return uint32_t(order - 1) | (uint32_t(memoryMiB - 1) << 4) | (uint32_t('G' - 'A') << 12);
}

int64_t PPMCompressBuffer(const uint8_t *input, int64_t count, QByteArray &out, int memoryMiB, int order)
{
    out.clear();
    if (!ValidParameters(order, memoryMiB) || count < 0)
        return 0;
    TPPMModel model;
    if (!model.Start(memoryMiB, order))
        return 0;
    const uint32_t word = PPMInfoWord(order, memoryMiB);
    out.reserve(qsizetype(count + count / 20 + 50));
    for (int i = 0; i < 4; ++i)
        out.append(char(word >> (8 * i)));
    try {
        model.Encode(input, count, out);
    } catch (const EPPMData &) {
        out.clear();
        return 0;
    }
    return out.size();
}

int64_t PPMDecompressBuffer(const uint8_t *input, int64_t count, uint8_t *output, int64_t capacity)
{
    if (count < 4 || capacity < 0)
        return 0;
    const uint32_t word = uint32_t(input[0]) | uint32_t(input[1]) << 8 | uint32_t(input[2]) << 16 |
                          uint32_t(input[3]) << 24;
    if ((word >> 12) != uint32_t('G' - 'A'))
        return 0;
    const int order = int(word & 0x0F) + 1;
    const int memoryMiB = int((word >> 4) & 0xFF) + 1;
    if (!ValidParameters(order, memoryMiB))
        return 0;
    TPPMModel model;
    if (!model.Start(memoryMiB, order))
        return 0;
    try {
        return model.Decode(input + 4, input + count, output, capacity);
    } catch (const EPPMData &) {
        return 0;
    }
}
