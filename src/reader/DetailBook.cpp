/*
 * Fills a TDetailBook from a book's detail reply and its read-permission reply. Most fields come
 * from the detail reply's "data" object, while id_baca, page_index, file_anotasi and rate come
 * from the permission reply. Every member is read as text through replyTextOr, and the numeric
 * ones are then converted to int.
 */
#include "DetailBook.h"

#include "service/ServiceReply.h"

namespace enarvi {
namespace {

int integer(const Json &holder, const char *key)
{
    // QString::toInt gives 0 when the text is not a whole number, so "12a" and "" both read as 0.
    return replyTextOr(holder, key).toInt();
}

} // namespace

QString detailDataText(const Json &detail, const char *key)
{
    // find is only called on an object, so a detail reply that is an array or a scalar gives empty
    // text rather than a lookup.
    const auto data = detail.is_object() ? detail.find("data") : detail.end();
    return data != detail.end() && data->is_object() ? replyTextOr(*data, key) : QString();
}

TDetailBook TDetailBook::fromReplies(const Json &detail, const Json &permission)
{
    // When "data" is missing or not an object, this empty object is read instead, so every detail
    // field falls to its empty or 0 value.
    const Json empty = Json::object();
    const auto found = detail.is_object() ? detail.find("data") : detail.end();
    const Json &data = found != detail.end() && found->is_object() ? *found : empty;
    // TabSheet is not set here and stays nullptr.
    TDetailBook book;
    book.id = replyTextOr(data, "id");
    book.id_baca = replyTextOr(permission, "id_baca");
    book.page_index = integer(permission, "page_index");
    book.file_anotasi = replyTextOr(permission, "file_anotasi");
    book.rate = integer(permission, "rate");
    book.kode = replyTextOr(data, "kode");
    book.judul = replyTextOr(data, "judul");
    book.tahun_terbit = replyTextOr(data, "tahun_terbit");
    book.sinopsis = replyTextOr(data, "sinopsis");
    book.halaman_romawi = integer(data, "halaman_romawi");
    book.halaman_total = integer(data, "halaman_total");
    book.penulis = replyTextOr(data, "penulis");
    book.penerbit = replyTextOr(data, "penerbit");
    book.isbn = replyTextOr(data, "isbn");
    book.kategori = replyTextOr(data, "kategori");
    book.dept = replyTextOr(data, "dept");
    book.mla_style = replyTextOr(data, "mla_style");
    book.chicago_style = replyTextOr(data, "chicago_style");
    book.turabian_style = replyTextOr(data, "turabian_style");
    book.apa_style = replyTextOr(data, "apa_style");
    book.harvard_style = replyTextOr(data, "harvard_style");
    book.ieee_style = replyTextOr(data, "ieee_style");
    return book;
}

} // namespace enarvi
