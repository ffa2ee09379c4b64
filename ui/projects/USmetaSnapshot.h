#pragma once
// What an estimate holds on opening a dialog that edits it in place: its
// properties stream, its print options (with the signature lists) and its
// dirty flags. Restoring puts all of it back, so that cancelling the dialog
// leaves the estimate exactly as it was.

#include <QByteArray>

#include <cstdint>

class TSmetaDocument;

class TSmetaSnapshot {
public:
    explicit TSmetaSnapshot(TSmetaDocument &smeta);
    void Restore();

    // The estimate's properties and print options as streams (tests
    // compare them).
    static QByteArray Bytes(const TSmetaDocument &smeta);

private:
    TSmetaDocument &FSmeta;
    QByteArray FProps;
    QByteArray FPrint;
    int FStateDoc = 0;
    bool FParamModify = false;
    bool FModifyKoef = false;
};
