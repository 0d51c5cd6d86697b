#include "DetailBook.h"

#include "service/ServiceReply.h"

namespace enarvi {
namespace {

QString text(const Json &holder, const char *key)
{
    try {
        return replyText(holder, key);
    } catch (const ReplyError &) {
        return {};
    }
}

int integer(const Json &holder, const char *key)
{
    return text(holder, key).toInt();
}

} // namespace

TDetailBook TDetailBook::fromReplies(const Json &detail, const Json &permission)
{
    const Json empty = Json::object();
    const auto found = detail.is_object() ? detail.find("data") : detail.end();
    const Json &data = found != detail.end() && found->is_object() ? *found : empty;
    TDetailBook book;
    book.id = text(data, "id");
    book.id_baca = text(permission, "id_baca");
    book.page_index = integer(permission, "page_index");
    book.file_anotasi = text(permission, "file_anotasi");
    book.rate = integer(permission, "rate");
    book.kode = text(data, "kode");
    book.judul = text(data, "judul");
    book.tahun_terbit = text(data, "tahun_terbit");
    book.sinopsis = text(data, "sinopsis");
    book.halaman_romawi = integer(data, "halaman_romawi");
    book.halaman_total = integer(data, "halaman_total");
    book.penulis = text(data, "penulis");
    book.penerbit = text(data, "penerbit");
    book.isbn = text(data, "isbn");
    book.kategori = text(data, "kategori");
    book.dept = text(data, "dept");
    book.mla_style = text(data, "mla_style");
    book.chicago_style = text(data, "chicago_style");
    book.turabian_style = text(data, "turabian_style");
    book.apa_style = text(data, "apa_style");
    book.harvard_style = text(data, "harvard_style");
    book.ieee_style = text(data, "ieee_style");
    return book;
}

} // namespace enarvi
