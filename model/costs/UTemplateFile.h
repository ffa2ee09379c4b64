#pragma once
// Template files (".tmpl"): every template and archive file that the dialogs
// write has one shape: a 16-bit little-endian kind mask, a title in the
// string form of the tagged property stream (informative only, written in
// the writer's interface language) and the object's own stream.
//
// Files are written to a temporary file beside the target and renamed into
// place, so a failure never leaves a half-written template behind: the
// previous file stays whole.

#include "Streams.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Kind masks.
inline constexpr uint16_t tmplNalog = 0x0101;         // "шаблон налогообложения"
inline constexpr uint16_t tmplDopZatSmeta = 0x0201;   // "шаблон начислений по смете"
inline constexpr uint16_t tmplDogovorCena = 0x0301;   // "шаблон договорной цены"
inline constexpr uint16_t tmplStructDC = 0x0302;      // "шаблон структуры договорной цены"
inline constexpr uint16_t tmplKoeffUsers = 0x0401;    // "архив пользовательских коэффициентов"
inline constexpr uint16_t tmplOrganizations = 0x0501; // "архив организаций"

inline const QString TemplateExt = QStringLiteral(".tmpl");

// A template file that cannot be written or read, or one of another kind.
class ETemplateFile : public EStreamError {
public:
    explicit ETemplateFile(const QString &message) : EStreamError(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// The chosen file name with ".tmpl" appended when it lacks it.
QString TemplateFileName(const QString &chosen);

// Writes mask, title and body to the file, replacing it. ETemplateFile when
// the file cannot be written; the previous file then stays as it was.
void SaveTemplateFile(const QString &fileName, uint16_t mask, const QString &title, const QByteArray &body);

struct TTemplateFile {
    uint16_t Mask = 0;
    QString Title;
    TMemoryStream Body; // the rest of the file, rewound
};
// Reads the whole file. ETemplateFile when it cannot be opened, EReadError
// when it is shorter than its header.
void LoadTemplateFile(const QString &fileName, TTemplateFile &file);
