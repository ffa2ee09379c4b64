#pragma once
// The kinds of estimate documents by their document kind code (typedoc
// 0-7, TTypeDoc). The project builds an estimate of a stored or chosen kind
// through this registry, so that a kind defined by a library above the
// documents model (the consequence-class calculation, kind 6) joins it with
// a registration at the program's start-up instead of being named here.
// The kinds of this library are registered when the registry is first used
// (RegisterBuiltInSmetaKinds).
//
// A factory builds a new estimate of its kind for the project, finished as
// the kind's own rules ask (the estimates from construction cost and of
// expertise set their category's calculation type under methods 4 and 5),
// and not added to the project. GUI thread only.

#include <functional>
#include <memory>

class TCollSmetaDocument;
class TSmetaDocument;

using TSmetaKindFactory = std::function<std::unique_ptr<TSmetaDocument>(TCollSmetaDocument &project)>;

// Registers the kind's factory; a later registration of the kind replaces
// the earlier one, an empty factory removes it. std::invalid_argument for
// a kind outside 0-7.
void RegisterSmetaKind(int typedoc, TSmetaKindFactory factory);
bool IsSmetaKindRegistered(int typedoc);
// A new estimate of the kind; none for a kind without a factory.
std::unique_ptr<TSmetaDocument> CreateSmetaOfKind(int typedoc, TCollSmetaDocument &project);
// Drops every registration and registers the built-in kinds again.
void ResetSmetaKinds();
