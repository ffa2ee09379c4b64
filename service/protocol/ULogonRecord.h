#pragma once
// The fixed-size record of the logon request (command 1) and of its reply:
// 1271 bytes, integers little-endian, texts NUL-terminated Windows-1251 in
// zero-padded fields. The record keeps the bytes it was made from, so that
// fields a side does not touch go back exactly as received.
//
//   offset size  request (workstation)          reply (service)
//      0     8   zero                           as received
//      8    65   workstation name               server computer name
//     73    65   client protocol stamp          service protocol stamp
//    138     4   reserved                       zero
//    142     2   reserved                       as received
//    144     4   reserved                       zero
//    148  1024   zero                           users-database path
//   1172    37   zero                           database account password
//   1209    37   zero                           database account user
//   1246     4   listener port (i32)            as received
//   1250    17   own IPv4 text                  address the client reached
//   1267     4   zero                           Firebird port (i32)

#include <QByteArray>
#include <QString>

#include <cstdint>

class TStream;

class TLogonRecord {
public:
    static constexpr int Size = 1271;
    struct TField {
        int Offset;
        int Size;
    };
    static constexpr TField fName{8, 65};
    static constexpr TField fStamp{73, 65};
    static constexpr TField fDatabasePath{148, 1024};
    static constexpr TField fPassword{1172, 37};
    static constexpr TField fUserName{1209, 37};
    static constexpr TField fIP{1250, 17};
    static constexpr int oReserved138 = 138;
    static constexpr int oReserved144 = 144;
    static constexpr int oListenerPort = 1246;
    static constexpr int oFirebirdPort = 1267;

    // All zero.
    TLogonRecord() : FBytes(Size, '\0') {}
    // Exactly Size bytes from the stream (EReadError when fewer remain).
    static TLogonRecord ReadFrom(TStream &stream);
    void WriteTo(TStream &stream) const;
    const QByteArray &Bytes() const { return FBytes; }

    // The text of a field up to its first zero byte.
    QString Text(TField field) const;
    // Stores the text zero-terminated and zero-padded. A text without a
    // Windows-1251 form or longer than the field's size less one raises
    // ECodecError: a value is never cut.
    void SetText(TField field, const QString &text);
    int32_t Int32(int offset) const;
    void SetInt32(int offset, int32_t value);

    QString Name() const { return Text(fName); }
    QString Stamp() const { return Text(fStamp); }
    QString DatabasePath() const { return Text(fDatabasePath); }
    QString Password() const { return Text(fPassword); }
    QString UserName() const { return Text(fUserName); }
    QString IP() const { return Text(fIP); }
    int32_t ListenerPort() const { return Int32(oListenerPort); }
    int32_t FirebirdPort() const { return Int32(oFirebirdPort); }

private:
    QByteArray FBytes;
};
