#include "interpreter/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

class ReplacementFileTest : public TempDirTest {
  protected:
    static int entries() {
        return static_cast<int>(std::distance(fs::directory_iterator("."), {}));
    }
};

// Without /proc a nameless file cannot be linked, so the named way is taken: both must put the
// whole file in place with its mode and leave nothing else.
TEST_F(ReplacementFileTest, NamelessOrNamedTheFileArrivesWholeAndAloneBothWays) {
    for (bool hideProc : {false, true}) {
        fs::remove_all("dest");
        if (hideProc)
            writeFile("dest", "old contents");
        const std::vector<int> codes = codesInChild([&]() -> std::vector<int> {
            if (hideProc && (!privateMounts() || mount("none", "/proc", "tmpfs", 0, nullptr) != 0))
                return {childSetupRefused};
            const int before = entries();
            std::vector<int> seen;
            {
                ReplacementFile abandoned(".");
                seen.push_back(entries() - before);
            }
            seen.push_back(entries() - before);
            ReplacementFile file(".");
            if (::write(file.fd(), "new", 3) != 3)
                return {childUnexpectedFailure};
            file.replace("dest", 0640);
            struct stat status {};
            ::stat("dest", &status);
            seen.push_back(static_cast<int>(status.st_mode & 0777) == 0640);
            seen.push_back(entries());
            return seen;
        });
        if (codes == std::vector<int>{childSetupRefused})
            GTEST_SKIP() << "needs root for a mount namespace";
        // While written: no name, or one temporary name; none left after an abandoned file.
        EXPECT_EQ(codes, (std::vector<int>{hideProc ? 1 : 0, 0, 1, 1}))
            << "hidden /proc " << hideProc;
        EXPECT_EQ(readFile("dest"), "new");
    }
}

}  // namespace

}  // namespace kelvora
