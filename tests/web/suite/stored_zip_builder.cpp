// The ZIP writer of the browser's test programs: neither libzip nor zlib is built for the browser,
// so the archives the tests mount hold their files stored, uncompressed (the archive reader inflates
// the shipped archive; these tests are about what is in the archives, not how it is packed).
#include "support/zip_container.h"
#include "zip_pack.h"

namespace pack {
namespace {

bool Store(const std::string& bytes, testing_support::PackedBytes& packed) {
    packed.method = 0;
    packed.bytes = bytes;
    return true;
}

} // namespace

bool BuildZip(const std::vector<ZipEntry>& entries, std::string& archive, std::string& error) {
    return testing_support::BuildZipContainer(entries, Store, archive, error);
}

} // namespace pack
