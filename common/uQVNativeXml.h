#pragma once
// Attribute helpers on the element nodes of XML documents: the documents hold
// UTF-8, the program its own texts; names and values are converted on the way.

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

// Every character below code 32 replaced by a blank.
QString CorrectXMLString2(const QString &text);

// The attribute's value; the default when it is empty or missing.
QString ReadAttributeAnsiString(const pugi::xml_node &node, const QString &name, const QString &def);
// Writes the value with its control characters made blanks.
void WriteAttributeAnsiString(pugi::xml_node &node, const QString &name, const QString &value);
// The number with one to seven decimals and "." as separator («2.0»).
void WriteAttributeFloatQV(pugi::xml_node &node, const QString &name, double value);
void WriteAttributeIntegerQV(pugi::xml_node &node, const QString &name, int value);
// The attribute as a decimal integer; the default when it is missing or not one.
int ReadAttributeIntegerQV(const pugi::xml_node &node, const QString &name, int def);
bool HasAttributeQV(const pugi::xml_node &node, const QString &name);
// A new child element with that name.
pugi::xml_node AddChild(pugi::xml_node &node, const QString &name);

// Whether the document declares a document type (<!DOCTYPE, any letter
// case) before its root element. Files the program reads never have one,
// and its entities are the way to a document that says something else than
// it shows (or swells without end): every reader refuses such a document
// before parsing it.
bool HasDocumentTypeDeclaration(const QByteArray &xml);
