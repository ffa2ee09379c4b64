#include "Util3.h"

#include "Win1251.h"

#include <cstring>

void TStreamCipher::Init(const QString &keyText)
{
    qsizetype n = keyText.indexOf(QChar(u'\0'));
    if (n < 0)
        n = keyText.size();
    n = std::min<qsizetype>(n, FMaxKeyBytes);
    if (n == 0)
        return;
    SetKey(ToWin1251(keyText.left(n)));
}

void TStreamCipher::SaveToStream(TMemoryStream &stream) const
{
    if (!IsKeyed())
        throw ECipherError("The cipher has no key");
    QByteArray &bytes = stream.Bytes();
    bytes.append(TBlockCipher64::BlockSize - bytes.size() % TBlockCipher64::BlockSize, '\0');
    Cipher().EncryptECB(reinterpret_cast<uint8_t *>(bytes.data()), bytes.size());
    stream.SetPosition(0);
}

void TStreamCipher::LoadFromStream(TMemoryStream &stream) const
{
    QByteArray &bytes = stream.Bytes();
    Cipher().DecryptECB(reinterpret_cast<uint8_t *>(bytes.data()), bytes.size());
    stream.SetPosition(0);
}

void TStreamI::SetKey(const QByteArray &key)
{
    uint8_t k[TIdeaCipher::KeySize] = {};
    std::memcpy(k, key.constData(), std::min<size_t>(key.size(), sizeof k));
    FCipher.SetKey(k);
}

void TStreamBF::SetKey(const QByteArray &key)
{
    FCipher.SetKey(reinterpret_cast<const uint8_t *>(key.constData()), key.size());
}

void TStreamC::SetKey(const QByteArray &key)
{
    FCipher.SetKey(reinterpret_cast<const uint8_t *>(key.constData()), key.size());
}

namespace {
TStreamI keyedWith(const QString &passPhrase)
{
    TStreamI s;
    s.Init(passPhrase);
    return s;
}
} // namespace

// Defined in this order: RCCC is keyed from the pass phrase during start-up.
QString RCSRV_INIT_STR1 = RCSRV_INIT_STR1_DEFAULT;
TStreamI RCCC = keyedWith(RCSRV_INIT_STR1);
TStreamI &RCSRV = RCCC;
TStreamC RCBRSERVER;
TStreamC RCBR;
TStreamBF RCBF;

void SetProtocolPassPhrase(const QString &passPhrase)
{
    if (passPhrase.isEmpty())
        return;
    RCSRV_INIT_STR1 = passPhrase;
    RCCC.Init(passPhrase);
}
