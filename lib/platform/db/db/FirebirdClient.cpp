/*
 * Gives the layer its entry points into the Firebird client, two status objects per thread and the
 * conversion of a failed status into an exception. A call made with st() that fails reaches
 * raiseStatus through RaisingStatus and throws EDatabaseError, while one made with quiet() leaves
 * the error for the caller to test with failed(). The next call on the same thread reuses the
 * status, so its errors must be read before that.
 */
#include "db/FirebirdClient.h"

#include <string>
#include <string_view>
#include <vector>

#include "db/DatabaseError.h"
#include "rtl/CodePage.h"

namespace db::fb {

IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util() {
    static IUtil* u = master()->getUtilInterface();
    return u;
}

IProvider* provider() {
    static IProvider* p = master()->getDispatcher();
    return p;
}

namespace {

struct ThreadStatus {
    // Declared before the wrappers that take them, since members are initialised in declaration
    // order.
    IStatus* raising = master()->getStatus();
    IStatus* plain = master()->getStatus();
    RaisingStatus raisingWrapper{raising};
    CheckStatusWrapper quietWrapper{plain};
    ~ThreadStatus() {
        raising->dispose();
        plain->dispose();
    }
};

ThreadStatus& threadStatus() {
    thread_local ThreadStatus ts;
    return ts;
}

// A line of the server's message that only names the position inside the
// block a counted statement runs in (see Statement::SetCountRows).
bool isWrapperPosition(std::string_view line) { return line.rfind("At block line:", 0) == 0; }

}  // namespace

RaisingStatus* st() { return &threadStatus().raisingWrapper; }
CheckStatusWrapper* quiet() { return &threadStatus().quietWrapper; }

void raiseStatus(const ISC_STATUS* vector, bool wrapped) {
    std::string message;
    char buf[1024];
    const ISC_STATUS* pv = vector;
    while (fb_interpret(buf, sizeof buf, &pv) > 0) {
        std::string_view text(buf);
        // Declared outside the if because text views it until the line has been added to message.
        std::string kept;
        if (wrapped) {
            // The message of a counted statement reads as the plain statement's.
            while (!text.empty()) {
                const std::size_t eol = text.find('\n');
                const std::string_view line = text.substr(0, eol);
                if (!isWrapperPosition(line)) {
                    if (!kept.empty()) kept += '\n';
                    kept += line;
                }
                text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
            }
            if (kept.empty()) continue;
            text = kept;
        }
        if (!message.empty()) message += '\n';
        message += text;
    }
    std::vector<std::int64_t> codes;
    // The vector is a run of kind and value pairs, except that isc_arg_cstring is followed by a
    // length and a pointer. Each branch must step over exactly its own words, or a value would be
    // read as a kind.
    for (const ISC_STATUS* p = vector; *p != isc_arg_end;) {
        ISC_STATUS kind = *p++;
        switch (kind) {
            case isc_arg_gds:
                // The block's own position is no part of the statement's error.
                if (wrapped && *p == isc_stack_trace && p[1] == isc_arg_string &&
                    isWrapperPosition(reinterpret_cast<const char*>(p[2]))) {
                    // Steps over the stack trace code, the string kind and the string pointer.
                    p += 3;
                    break;
                }
                codes.push_back(static_cast<std::int64_t>(*p++));
                break;
            case isc_arg_cstring:
                p += 2;
                break;
            default:
                ++p;
                break;
        }
    }
    int sqlCode = static_cast<int>(isc_sqlcode(vector));
    std::int64_t first = codes.empty() ? 0 : codes.front();
    throw EDatabaseError(rtl::ToUtf8Lenient(message), sqlCode, first, std::move(codes));
}

}  // namespace db::fb
