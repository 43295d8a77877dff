// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QObject>

class Document;

// The status bar's labels beside `Ln, Col`: the document's encoding (`UTF-8`, `UTF-16 LE BOM`,
// `Windows-1251`) and its line ends (`LF`, `CR LF`, `CR`, `Mixed`).
class DocumentFormatLabels : public QObject
{
    Q_OBJECT

public:
    DocumentFormatLabels(Document *document, QWidget *statusBar);

    QLabel *encodingLabel;
    QLabel *lineEndsLabel;

private slots:
    void showFormat();

private:
    Document *document;
};
