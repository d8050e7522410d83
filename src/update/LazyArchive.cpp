// The libarchive functions the support bundle calls, loaded from libarchive when the first bundle is
// written rather than when the program starts. Linked at load time, libarchive and what it pulls in
// (libxml2, nettle, bzip2, acl and the compressors) added about 0.7 MB to every start's memory and part
// of its time, for a file most runs never write. The bundle's code calls the usual names; these
// definitions stand in for them. When libarchive cannot be loaded, archive_write_new and
// archive_entry_new give no object, which the bundle reports as not being able to start the zip.
#include <archive.h>
#include <archive_entry.h>

#include "RunTimeLibrary.h"

namespace {

struct TArchiveFunctions {
    decltype(&archive_write_new) writeNew = nullptr;
    decltype(&archive_write_free) writeFree = nullptr;
    decltype(&archive_error_string) errorString = nullptr;
    decltype(&archive_write_set_format_zip) setFormatZip = nullptr;
    decltype(&archive_write_set_bytes_per_block) setBytesPerBlock = nullptr;
    decltype(&archive_write_open2) open2 = nullptr;
    decltype(&archive_write_header) writeHeader = nullptr;
    decltype(&archive_write_data) writeData = nullptr;
    decltype(&archive_write_close) writeClose = nullptr;
    decltype(&archive_entry_new) entryNew = nullptr;
    decltype(&archive_entry_free) entryFree = nullptr;
    decltype(&archive_entry_set_pathname_utf8) setPathnameUtf8 = nullptr;
    decltype(&archive_entry_set_size) setSize = nullptr;
    decltype(&archive_entry_set_filetype) setFiletype = nullptr;
    decltype(&archive_entry_set_perm) setPerm = nullptr;
    decltype(&archive_entry_set_mtime) setMtime = nullptr;

    bool complete() const {
        return writeNew && writeFree && errorString && setFormatZip && setBytesPerBlock && open2 &&
               writeHeader && writeData && writeClose && entryNew && entryFree && setPathnameUtf8 &&
               setSize && setFiletype && setPerm && setMtime;
    }
};

// Loaded once, by whichever thread asks first; never unloaded.
const TArchiveFunctions* libarchive() {
    static const TArchiveFunctions* const loaded =
        RunTimeLibrary::load<TArchiveFunctions>("libarchive.so.13", [](void* library, TArchiveFunctions& f) {
            RunTimeLibrary::resolve(library, "archive_write_new", f.writeNew);
            RunTimeLibrary::resolve(library, "archive_write_free", f.writeFree);
            RunTimeLibrary::resolve(library, "archive_error_string", f.errorString);
            RunTimeLibrary::resolve(library, "archive_write_set_format_zip", f.setFormatZip);
            RunTimeLibrary::resolve(library, "archive_write_set_bytes_per_block", f.setBytesPerBlock);
            RunTimeLibrary::resolve(library, "archive_write_open2", f.open2);
            RunTimeLibrary::resolve(library, "archive_write_header", f.writeHeader);
            RunTimeLibrary::resolve(library, "archive_write_data", f.writeData);
            RunTimeLibrary::resolve(library, "archive_write_close", f.writeClose);
            RunTimeLibrary::resolve(library, "archive_entry_new", f.entryNew);
            RunTimeLibrary::resolve(library, "archive_entry_free", f.entryFree);
            RunTimeLibrary::resolve(library, "archive_entry_set_pathname_utf8", f.setPathnameUtf8);
            RunTimeLibrary::resolve(library, "archive_entry_set_size", f.setSize);
            RunTimeLibrary::resolve(library, "archive_entry_set_filetype", f.setFiletype);
            RunTimeLibrary::resolve(library, "archive_entry_set_perm", f.setPerm);
            RunTimeLibrary::resolve(library, "archive_entry_set_mtime", f.setMtime);
        });
    return loaded;
}

} // namespace

// Every function but the two constructors is only ever called with an object they made, so libarchive is
// loaded by then.
extern "C" {

struct archive* archive_write_new() {
    const TArchiveFunctions* f = libarchive();
    return f ? f->writeNew() : nullptr;
}

int archive_write_free(struct archive* a) {
    return libarchive()->writeFree(a);
}

const char* archive_error_string(struct archive* a) {
    return libarchive()->errorString(a);
}

int archive_write_set_format_zip(struct archive* a) {
    return libarchive()->setFormatZip(a);
}

int archive_write_set_bytes_per_block(struct archive* a, int bytesPerBlock) {
    return libarchive()->setBytesPerBlock(a, bytesPerBlock);
}

int archive_write_open2(struct archive* a, void* clientData, archive_open_callback* open,
                        archive_write_callback* write, archive_close_callback* close,
                        archive_free_callback* free) {
    return libarchive()->open2(a, clientData, open, write, close, free);
}

int archive_write_header(struct archive* a, struct archive_entry* entry) {
    return libarchive()->writeHeader(a, entry);
}

la_ssize_t archive_write_data(struct archive* a, const void* data, size_t size) {
    return libarchive()->writeData(a, data, size);
}

int archive_write_close(struct archive* a) {
    return libarchive()->writeClose(a);
}

struct archive_entry* archive_entry_new() {
    const TArchiveFunctions* f = libarchive();
    return f ? f->entryNew() : nullptr;
}

void archive_entry_free(struct archive_entry* entry) {
    libarchive()->entryFree(entry);
}

void archive_entry_set_pathname_utf8(struct archive_entry* entry, const char* name) {
    libarchive()->setPathnameUtf8(entry, name);
}

void archive_entry_set_size(struct archive_entry* entry, la_int64_t size) {
    libarchive()->setSize(entry, size);
}

void archive_entry_set_filetype(struct archive_entry* entry, unsigned int type) {
    libarchive()->setFiletype(entry, type);
}

void archive_entry_set_perm(struct archive_entry* entry, __LA_MODE_T mode) {
    libarchive()->setPerm(entry, mode);
}

void archive_entry_set_mtime(struct archive_entry* entry, time_t seconds, long nanoseconds) {
    libarchive()->setMtime(entry, seconds, nanoseconds);
}

} // extern "C"
