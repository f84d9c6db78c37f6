#pragma once

#include <QList>
#include <QString>

// What the window "Info" shows: the version of this build, the libraries
// Talvinko links with their licences, and the legal documents it ships.
namespace AboutInfo {

struct Licence {
    QString name;
    QString licence;
};

struct LegalDocument {
    QString title;
    QString resource; // a Markdown file among the resources
};

QString versionText();
// Which of ggml's compute libraries runs on this processor ("haswell" and so
// on), or why none does.
QString computeBackendText();
QList<Licence> licences();
QList<LegalDocument> legalDocuments();

} // namespace AboutInfo
