#pragma once

#include "service/Json.h"

#include <QString>

class QWidget;

namespace enarvi {

// A member of the detail reply's "data" as text ("" when absent or not a value).
QString detailDataText(const Json &detail, const char *key);

// What the reader keeps of one open book: the detail reply's members and the loan's.
struct TDetailBook
{
    QString id;
    QWidget *TabSheet = nullptr;
    QString id_baca;
    int page_index = 0;
    QString file_anotasi;
    int rate = 0;
    QString kode;
    QString judul;
    QString tahun_terbit;
    QString sinopsis;
    int halaman_romawi = 0;
    int halaman_total = 0;
    QString penulis;
    QString penerbit;
    QString isbn;
    QString kategori;
    QString dept;
    QString mla_style;
    QString chicago_style;
    QString turabian_style;
    QString apa_style;
    QString harvard_style;
    QString ieee_style;

    // Filled from the detail reply's "data" and the read-permission reply: a missing member gives 0 or
    // empty text, and so does one that cannot be read as such.
    static TDetailBook fromReplies(const Json &detail, const Json &permission);
};

} // namespace enarvi
