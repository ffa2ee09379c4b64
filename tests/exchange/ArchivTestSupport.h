/*
 * Builds section and archive bytes with zlib and the program's own streams, so that tests can
 * compare them with what the archive classes write, or feed them to the readers. The free
 * functions work on raw bytes: sections are packed and unpacked, headers measured, and a chosen
 * body wrapped into a whole archive. TArchivSample holds filled items. Its WriteTo puts them into
 * an archive, Forms serialises the same items directly, and ReadBack loads the archive and
 * serialises what came out. Forms and ReadBack list their results in the same section order, so a
 * round trip is checked by comparing two lists.
 */
#pragma once
// Helpers of the archive tests: sections and archives made by hand, and a
// sample of every kind of item with its archive forms.

#include "UArchivBase.h"
#include "UArchivSections.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassIBRascenkaParent.h"
#include "UClassKoefficent.h"
#include "UClassPopravka.h"
#include "Util3.h"
#include "UtilSaveStream.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>

#include <zlib.h>

#include <stdexcept>

inline QByteArray DeflateBytes(const QByteArray &plain, int level = 9)
{
    // compressBound gives the worst case for this input length, so the buffer is large enough
    // before the real length is known. compress2 then overwrites size with the bytes it used,
    // which is what the later resize relies on.
    uLongf size = compressBound(plain.size());
    QByteArray out(static_cast<qsizetype>(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(plain.constData()),
                  plain.size(), level) != Z_OK)
        throw std::runtime_error("compress2");
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// A section's data: the count, then the items deflated as one stream.
inline QByteArray MakeSection(const QList<QByteArray> &items)
{
    // The items are joined before deflating, so they share one stream and carry no lengths of
    // their own here. A reader finds the end of an item from the item's own bytes.
    QByteArray plain;
    for (const QByteArray &i : items)
        plain += i;
    TMemoryStream s;
    // The count stays outside the compressed stream as four plain bytes. InflateSection skips
    // exactly these four.
    s.WriteInt32(static_cast<int32_t>(items.size()));
    s.WriteBytes(DeflateBytes(plain));
    return s.Bytes();
}

// The inflated items of a section's data (small sections only).
inline QByteArray InflateSection(const QByteArray &data)
{
    // The zeroed structure leaves zalloc, zfree and opaque null, which makes zlib use its default
    // allocator. inflateInit reads these fields, so they must be set before it.
    z_stream z{};
    inflateInit(&z);
    // Input starts after the 4-byte count, so data must hold at least those four bytes. With
    // shorter data the subtraction for avail_in would go below zero.
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData() + 4));
    z.avail_in = static_cast<uInt>(data.size() - 4);
    // The output buffer is 1 << 20 = 1,048,576 bytes and does not grow, so the items must inflate
    // to no more than that.
    QByteArray out(1 << 20, '\0');
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    // avail_out now holds the unused part of the buffer. If 1,000 bytes were inflated, 1,047,576
    // are left over and the result is cut to 1,000.
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    return out;
}

// The property codes of the first item of the bytes.
inline QList<uint16_t> PropertyCodes(const QByteArray &item)
{
    TMemoryStream s(item);
    TMemoryStream p;
    QList<uint16_t> codes;
    // Reading stops at the first END_OF_PROPERTY, so items behind the first one are not looked at,
    // and the end mark itself is not listed. The stream p only receives what GetPropertyS hands
    // out and is not used.
    for (uint16_t c = GetPropertyS(s, p); c != END_OF_PROPERTY; c = GetPropertyS(s, p))
        codes.append(c);
    return codes;
}

// The length of an archive's header (up to the body length).
inline qsizetype HeaderSize(const QByteArray &archive)
{
    TMemoryStream s(archive);
    TMemoryStream p;
    // The loop has no body because the reading itself moves the position of s. Once the end mark
    // has been read, the position is the header's length, and the 64-bit body length comes next,
    // as in SealBody.
    while (GetPropertyS(s, p) != END_OF_PROPERTY) {
    }
    return static_cast<qsizetype>(s.Position());
}

// A whole archive around a plain body of any bytes, with a good header and
// the body's digest, enciphered under the key in force.
inline QByteArray SealBody(const QByteArray &plain)
{
    TArchivBase a;
    TMemoryStream body(plain);
    QByteArray padded = plain;
    // Between 1 and 8 zero bytes are added, so the digest covers whole 8-byte blocks. A body of 13
    // bytes gets 3 and becomes 16, while a body of 16 gets a full 8 and becomes 24. Only this copy
    // is padded; the stream to be enciphered is made from the plain bytes.
    padded.append(QByteArray(8 - plain.size() % 8, '\0'));
    // The digest has to be in place before SaveArchiveHeader runs below, since the header is
    // written from this object.
    a.BodyDigest = QCryptographicHash::hash(padded, QCryptographicHash::Sha256);
    TStreamBF cipher;
    cipher.Init(ArchivBaseKey.isEmpty() ? ArchivBaseKeyDefault() : ArchivBaseKey);
    cipher.SaveToStream(body);
    TMemoryStream out;
    a.SaveArchiveHeader(out);
    // The length is taken after the cipher has worked on the body stream, so it counts the bytes
    // that follow it in the archive and not those of the plain input.
    out.WriteInt64(body.Size());
    out.WriteBytes(body.Bytes());
    return out.Bytes();
}

// A section of one item made of `properties` properties of `size` zero
// bytes each. Each property is deflated by itself and ends with a full
// flush, so the compressed property is made once and repeated: the section
// inflates to properties * size bytes without taking that long to make.
inline QByteArray MakeBombSection(int properties, int size)
{
    const auto deflated = [](const QByteArray &plain, int flush) {
        z_stream z{};
        deflateInit(&z, 1);
        // deflateBound is meant for a stream finished in one call. The 64 spare bytes leave room
        // for the empty block that a flush adds behind the data.
        QByteArray out(static_cast<qsizetype>(deflateBound(&z, plain.size()) + 64), '\0');
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
        z.avail_in = static_cast<uInt>(plain.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
        // Each call starts a new zlib stream with a 2-byte header of its own. The header is cut
        // off because the pieces are joined behind the single header written below, and a second
        // one in the middle would be read as compressed data.
        return out.mid(2); // without the zlib header
    };
    TMemoryStream property;
    // One property is a 2-byte code, a 4-byte length and the data, so it inflates to size + 6
    // bytes. With 100 properties of 1,000 bytes that makes 100,600 bytes before the closing piece.
    property.WriteValue<uint16_t>(1);
    property.WriteInt32(size);
    property.WriteBytes(QByteArray(size, '\0'));
    // A full flush ends the piece on a byte boundary and forgets the earlier data. The copies can
    // therefore stand one behind another, as none of them refers back into its neighbour or starts
    // in the middle of a byte.
    const QByteArray piece = deflated(property.Bytes(), Z_FULL_FLUSH);
    TMemoryStream out;
    // The count is 1 however many properties follow, because they all belong to the same item.
    out.WriteInt32(1);
    out.WriteBytes(QByteArray("\x78\x01", 2));
    for (int i = 0; i < properties; ++i)
        out.WriteBytes(piece);
    // Flushed pieces leave a deflate stream open. This last piece is made with Z_FINISH, so it
    // carries the final block that ends the stream.
    out.WriteBytes(deflated(QByteArray("\xff\xff", 2), Z_FINISH));
    return out.Bytes();
}

// Holds the 256 byte values once each in rising order, zero included. Code that treats binary data
// as text, or stops at a zero byte, changes or shortens it.
inline QByteArray AllBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(static_cast<char>(i));
    return b;
}

// One or two items of every kind, and their archive forms.
class TArchivSample {
public:
    TArchivSample()
    {
        listBook.tpBook = 4;
        listBook.Name = QStringLiteral("Обстеження будівель ’ї є ґ");
        listBook.chapt_ru = AllBytes();
        // Three copies make 768 bytes, so the two chapter fields differ in length and a mix-up
        // between them shows in the forms.
        listBook.chapt_ua = AllBytes().repeated(3);
        listBook.tch = QByteArray();

        book.tpBook = 4;
        book.Obosnov = QStringLiteral("ПБ01");
        book.NameRu = QStringLiteral("Обследование зданий");
        book.NameUa = QStringLiteral("Обстеження будівель «Ґ»");
        book.BookTip = QStringLiteral("ДСТУ");
        book.tch = AllBytes();
        book.state = 2;
        book.state_comment = QStringLiteral("частково скасовано");

        table.tpTable = 3;
        table.Obosnov = QStringLiteral("ПБ01-0001");
        table.NameRu = QStringLiteral("Таблица 1");
        table.NameUa = QStringLiteral("Таблиця 1");
        table.state = 1;

        tch.Code = 77;
        tch.TchType = 30;
        tch.stlObosnov1 = {QStringLiteral("ПБ01"), QStringLiteral("П040")};
        tch.stlObosnov2 = {QStringLiteral("ПБ01яяяя"), QStringLiteral("П040яяяя")};
        tch.Data = AllBytes();

        rate.setObosnov(QStringLiteral("П40-1-2"));
        rate.SetName(0, QStringLiteral("Разработка рабочей документации"));
        rate.SetName(1, QStringLiteral("Розроблення робочої документації ’"));
        rate.Size[0] = QStringLiteral("1 объект");
        rate.Size[1] = QStringLiteral("1 об’єкт");
        rate.A = 1234.56;
        rate.B = 7.5;
        rate.MinO = 1;
        rate.MaxO = 100;
        rate.State = ssPartDeleted;

        observe.setObosnov(QStringLiteral("ПБ1-2-3"));
        observe.SetName(0, QStringLiteral("Обследование фундаментов"));
        observe.SetName(1, QStringLiteral("Обстеження фундаментів"));
        observe.SizeVal = 100;
        observe.Summa = 12.5;
        // The resource is filled before it is moved into the collection, because res is empty
        // after the move.
        auto res = std::make_unique<TResObserve>();
        res->Name[0] = QStringLiteral("Инженер");
        res->Name[1] = QStringLiteral("Інженер");
        res->Value = 3.25;
        observe.Res->Add(std::move(res));

        metal.setObosnov(QStringLiteral("Н2-1-1"));
        metal.SetName(0, QStringLiteral("Металлоконструкции"));
        metal.SetName(1, QStringLiteral("Металоконструкції"));
        // Each pair of indexes gets its own cost as long as there are at most ten hardness
        // columns: n = 2 and h = 3 give 23.25. Swapped or shifted cells therefore show. The
        // fraction 0.25 is exact in binary, so no rounding comes in.
        for (int n = 0; n < TIBRascenkaKonstMetal::NoviznaCount; ++n)
            for (int h = 0; h < TIBRascenkaKonstMetal::HardCount; ++h)
                metal.SetCost(n, h, n * 10 + h + 0.25);

        koeff.Code = QStringLiteral("5A1C8E12-0000-4000-8000-000000000001");
        koeff.set_NameI(0, QStringLiteral("Коэффициент"));
        koeff.set_NameI(1, QStringLiteral("Коефіцієнт"));
        koeff.BaseKind = 200;
        koeff.CodeParent = QStringLiteral("5A1C8E12-0000-4000-8000-000000000000");
        koeff.ListSb = QStringLiteral("П40;ПБ01");
        koeff.Num = 3;

        popr.Code = QStringLiteral("П040-0001");
        popr.set_NameI(0, QStringLiteral("Поправка"));
        popr.set_NameI(1, QStringLiteral("Поправка ї"));
        popr.Obosnov1 = QStringLiteral("П040-0001;П040-0002");
        popr.Obosnov2 = QStringLiteral("П040-0001яяяя;П040-0002яяяя");
    }

    // With `extraRates` more standard rates after the first one.
    void WriteTo(TArchivBase &a, int extraRates = 0)
    {
        // Items may only be saved between BeginCompress and EndCompress of their section. The
        // sections are handled one after another, each closed before the next is opened.
        a.AListBooks->BeginCompress();
        a.AListBooks->SaveToStream(listBook);
        a.AListBooks->EndCompress();
        a.ABooks->BeginCompress();
        a.ABooks->SaveToStream(book);
        a.ABooks->EndCompress();
        a.ATables->BeginCompress();
        // The same table is saved twice, so one section holds more than one item. Forms repeats
        // its entry to match.
        a.ATables->SaveToStream(table);
        a.ATables->SaveToStream(table);
        a.ATables->EndCompress();
        a.ATchHtmls->BeginCompress();
        a.ATchHtmls->SaveToStream(tch);
        a.ATchHtmls->EndCompress();
        a.ARascs->BeginCompress();
        a.ARascs->SaveToStream(rate);
        // The multipliers make the numbers in the names jump about, so the rates do not deflate to
        // almost nothing: i = 2 gives 15838 and 209458. The second product leaves the range of a
        // 32-bit int above i = 20505, so extraRates must not exceed 20506.
        for (int i = 0; i < extraRates; ++i) {
            TIBRascenkaUa more;
            more.setObosnov(QStringLiteral("П40-2-%1").arg(i + 1));
            more.SetName(0, QStringLiteral("Расценка %1 с длинным наименованием работ").arg(i * 7919));
            more.SetName(1, QStringLiteral("Розцінка %1 з довгим найменуванням робіт").arg(i * 104729));
            more.A = i * 3.75;
            a.ARascs->SaveToStream(more);
        }
        a.ARascs->EndCompress();
        a.ARascsObs->BeginCompress();
        a.ARascsObs->SaveToStream(observe);
        a.ARascsObs->EndCompress();
        a.ARascsN2->BeginCompress();
        a.ARascsN2->SaveToStream(metal);
        a.ARascsN2->EndCompress();
        a.AKoeffs->BeginCompress();
        a.AKoeffs->SaveToStream(koeff);
        a.AKoeffs->EndCompress();
        a.APoprs->BeginCompress();
        a.APoprs->SaveToStream(popr);
        a.APoprs->EndCompress();
    }

    // The forms of what WriteTo wrote, in section order.
    QList<QByteArray> Forms()
    {
        // The extra rates of WriteTo are not listed here, so the result equals ReadBack only for
        // an archive written with extraRates = 0. The fields are serialised as they stand now;
        // changing one after WriteTo makes the two lists differ.
        QList<QByteArray> f;
        f << Form(listBook) << Form(book) << Form(table) << Form(table) << Form(tch);
        f << RateForm(rate) << RateForm(observe) << MetalForm(metal) << KoeffForm(koeff) << PoprForm(popr);
        return f;
    }

    // Every item of the archive read back, as forms.
    static QList<QByteArray> ReadBack(TArchivBase &a)
    {
        // The sections are read in the order that Forms uses. A change of order in one of the two
        // has to be made in the other as well.
        QList<QByteArray> f;
        Each<TArchivListBook>(*a.AListBooks, [&](TArchivListBook &i) { f << Form(i); });
        Each<TArchivBook>(*a.ABooks, [&](TArchivBook &i) { f << Form(i); });
        Each<TArchivTable>(*a.ATables, [&](TArchivTable &i) { f << Form(i); });
        Each<TArchivTchHtml>(*a.ATchHtmls, [&](TArchivTchHtml &i) { f << Form(i); });
        Each<TIBRascenkaUa>(*a.ARascs, [&](TIBRascenkaUa &i) { f << RateForm(i); });
        Each<TIBRascenkaObserve>(*a.ARascsObs, [&](TIBRascenkaObserve &i) { f << RateForm(i); });
        Each<TIBRascenkaKonstMetal>(*a.ARascsN2, [&](TIBRascenkaKonstMetal &i) { f << MetalForm(i); });
        Each<TKoefficent>(*a.AKoeffs, [&](TKoefficent &i) { f << KoeffForm(i); });
        Each<TPopravka>(*a.APoprs, [&](TPopravka &i) { f << PoprForm(i); });
        return f;
    }
    // For tests that only need the whole archive to be loaded. Nothing is caught here, so an
    // exception from a section's reader reaches the caller.
    static void ReadAll(TArchivBase &a) { ReadBack(a); }

    // The items are public so that a test can alter one before it calls WriteTo and Forms.
    TArchivListBook listBook;
    TArchivBook book;
    TArchivTable table;
    TArchivTchHtml tch;
    TIBRascenkaUa rate;
    TIBRascenkaObserve observe;
    TIBRascenkaKonstMetal metal;
    TKoefficent koeff;
    TPopravka popr;

private:
    // Item has to be named by the caller, as it cannot be deduced from the section, while Section
    // and Use follow from the arguments.
    template <typename Item, typename Section, typename Use>
    static void Each(Section &s, Use use)
    {
        s.BeginDeCompress();
        for (int32_t i = 0; i < s.FCount; ++i) {
            // A new item is made for each pass, so a field the loader leaves untouched shows its
            // default and not the value of the item before.
            Item item;
            s.LoadFromStream(item);
            use(item);
        }
        s.EndDeCompress();
    }
    template <typename T>
    static QByteArray Form(const T &item)
    {
        TMemoryStream s;
        item.SaveToStream(s);
        return s.Bytes();
    }
    // Taking the base class lets one helper serve both the standard and the inspection rates.
    static QByteArray RateForm(TIBRascenkaParent &r)
    {
        TMemoryStream s;
        r.SaveToArchive(s);
        return s.Bytes();
    }
    static QByteArray MetalForm(TIBRascenkaKonstMetal &r)
    {
        TMemoryStream s;
        r.SaveToArchive(s);
        return s.Bytes();
    }
    // Coefficients are saved through SaveToArchiv, spelled without a final e, so the Form
    // template, which calls SaveToStream, does not fit them.
    static QByteArray KoeffForm(const TKoefficent &k)
    {
        TMemoryStream s;
        k.SaveToArchiv(s);
        return s.Bytes();
    }
    static QByteArray PoprForm(const TPopravka &p)
    {
        TMemoryStream s;
        p.SaveToArchive(s);
        return s.Bytes();
    }
};
