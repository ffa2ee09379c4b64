#pragma once
// Whether an editor of the normative base creates an item or changes one.

enum TActionType { tyAdd = 1, tyEdit = 2 };
