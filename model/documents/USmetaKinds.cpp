/*
 * Keeps one table of factories indexed by document kind, which registration, lookup and creation
 * share. The table is built on first use, so a registration made during start-up already finds the
 * built-in kinds in it and can replace them.
 */
#include "USmetaKinds.h"

#include "UClassSmetaDocumentBase.h"

#include <array>
#include <stdexcept>

namespace {

using TKinds = std::array<TSmetaKindFactory, TypeDocCount>;

// The kinds whose classes this library holds.
void RegisterBuiltInSmetaKinds(TKinds &kinds)
{
    kinds[tdBase] = [](TCollSmetaDocument &project) -> std::unique_ptr<TSmetaDocument> {
        return std::make_unique<TSmetaDocumentBase>(&project);
    };
}

TKinds &Kinds()
{
    static TKinds kinds = [] {
        TKinds k;
        RegisterBuiltInSmetaKinds(k);
        return k;
    }();
    return kinds;
}

bool ValidKind(int typedoc) { return typedoc >= 0 && typedoc < TypeDocCount; }

} // namespace

void RegisterSmetaKind(int typedoc, TSmetaKindFactory factory)
{
    if (!ValidKind(typedoc))
        throw std::invalid_argument("no such document kind: " + std::to_string(typedoc));
    // An empty factory is stored like any other and makes the kind count as unregistered.
    Kinds()[size_t(typedoc)] = std::move(factory);
}

bool IsSmetaKindRegistered(int typedoc) { return ValidKind(typedoc) && bool(Kinds()[size_t(typedoc)]); }

std::unique_ptr<TSmetaDocument> CreateSmetaOfKind(int typedoc, TCollSmetaDocument &project)
{
    // Calling an empty std::function would throw, so a kind without a factory is answered here.
    if (!IsSmetaKindRegistered(typedoc))
        return nullptr;
    return Kinds()[size_t(typedoc)](project);
}

void ResetSmetaKinds()
{
    TKinds &kinds = Kinds();
    kinds = TKinds();
    RegisterBuiltInSmetaKinds(kinds);
}
