#pragma once
// What the editors of sections, books and tables of the normative base share:
// their mode, the "ОК"/"Отмена" row and the way "ОК" writes and closes.

#include <QString>

#include <functional>

class QDialog;
class QLayout;
class TIBParam;
class TIBSQL;

// Whether an editor of the normative base creates an item or changes one.
enum TActionType { tyAdd = 1, tyEdit = 2 };

// Adds the form's row of "ОК" (btnOk, running `ok`) and "Отмена" (btnCancel,
// closing with Cancel) under its `fields`.
void AddOkCancel(QDialog &form, QLayout *fields, const std::function<void()> &ok);
// Runs `write` and closes the form with OK only when it wrote; an exception
// is shown in an error box captioned with the form's caption.
void WriteAndClose(QDialog &form, const std::function<bool()> &write);
// Shows a refusal (a warning, or an error) captioned with the form's caption;
// always false, the result of a write that did not happen.
bool RefuseWrite(const QDialog &form, const QString &text, bool error);
// Whether `table` (a fixed table name) has a row with that OBOSNOV.
bool ObosnovExists(TIBSQL &query, const QString &table, const QString &code);
// A trimmed name as a statement parameter value: null when empty.
void SetNameOrNull(TIBParam &param, const QString &name);
// The number of a new family of price collections: the next value of the
// generator GEN_LISTBOOK, moved past the largest TPBOOK when rows were
// written with numbers of their own (the sample base, update packages).
// Generator values are never handed out twice, so two editors adding at
// once get different numbers without any lock.
int NextFamilyNumber(TIBSQL &query);
