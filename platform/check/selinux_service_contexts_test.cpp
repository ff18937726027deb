// The lookup vndservicemanager makes before every add and find, through the libselinux that
// platform/selinux builds: selabel_open(SELABEL_CTX_ANDROID_SERVICE) on a vndservice_contexts
// file, then selabel_lookup by service name. A name without a context is refused by
// vndservicemanager whatever the policy says; a name that gets the wrong one is checked against
// the wrong rules. Needs no SELinux in the kernel: the lookup is the library's own.

#include <selinux/label.h>
#include <selinux/selinux.h>

#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

constexpr char kZelksvc[] = "u:object_r:zelksvc_service:s0";
constexpr char kDefault[] = "u:object_r:default_vnd_service:s0";

// A contexts file in a folder of its own, removed with the fixture.
class ServiceContexts : public ::testing::Test {
  protected:
    void SetUp() override {
        char folder[] = "/tmp/selinux-contexts.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/vndservice_contexts";
    }
    void TearDown() override {
        if (handle_ != nullptr) selabel_close(handle_);
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }

    // Writes the file and opens a handle on it, in place of the previous one.
    void open(const std::string& contents) {
        if (handle_ != nullptr) selabel_close(handle_);
        handle_ = nullptr;
        std::ofstream(path_) << contents;
        const selinux_opt option{SELABEL_OPT_PATH, path_.c_str()};
        handle_ = selabel_open(SELABEL_CTX_ANDROID_SERVICE, &option, 1);
        ASSERT_NE(handle_, nullptr) << "selabel_open: " << strerror(errno);
    }

    // The context of `name`, or "" when there is none.
    std::string lookup(const char* name) {
        char* context = nullptr;
        if (selabel_lookup(handle_, &context, name, 0) != 0) return "";
        const std::string result(context);
        freecon(context);
        return result;
    }

  private:
    std::string folder_;
    std::string path_;
    selabel_handle* handle_ = nullptr;
};

struct LookupCase {
    const char* file;
    const char* name;
    const char* expected;  // "" for no context
};

TEST_F(ServiceContexts, NamesGetTheirListedContextOrTheDefault) {
    // The default line first, as a vendor file appended to another may have it: it must still
    // only catch the names that no other line lists.
    const std::string withDefault = std::string("* ") + kDefault + "\n" +
                                    "# the vendor's services\n" + "zelksvc " + kZelksvc + "\n";
    const std::string withoutDefault = std::string("zelksvc ") + kZelksvc + "\n";
    const LookupCase cases[] = {
            {withDefault.c_str(), "zelksvc", kZelksvc},
            {withDefault.c_str(), "other.service", kDefault},
            // Exact names, not prefixes: a name that starts like the service's is not it.
            {withDefault.c_str(), "zelksvc.extra", kDefault},
            {withDefault.c_str(), "zelksv", kDefault},
            {withoutDefault.c_str(), "zelksvc", kZelksvc},
            {withoutDefault.c_str(), "zelksvc.extra", ""},
            {withoutDefault.c_str(), "other.service", ""},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(std::string("file:\n") + c.file + "name: " + c.name);
        open(c.file);
        EXPECT_EQ(lookup(c.name), c.expected);
    }
}

}  // namespace
