#pragma once
// The Firebird client as this layer's own .cpp files see it (not for other
// code: it brings in the Firebird headers). The client's entry points, a
// status that raises EDatabaseError from the call that failed, and owners
// that give every interface back to the client when they go out of scope.
#include <firebird/Interface.h>

#include <memory>

namespace db::fb {

using namespace Firebird;

IMaster* master();
IUtil* util();
IProvider* provider();

// Raises EDatabaseError from a status vector. `wrapped`: the vector belongs
// to a statement run inside a counting block (Statement::SetCountRows), and
// the lines naming the block's own position are left out.
[[noreturn]] void raiseStatus(const ISC_STATUS* vector, bool wrapped = false);

// The status handed to calls whose errors raise: the call that failed throws
// EDatabaseError, so no check follows any call.
class RaisingStatus : public BaseStatusWrapper<RaisingStatus> {
public:
    explicit RaisingStatus(IStatus* s) : BaseStatusWrapper(s) {}
    static void checkException(RaisingStatus* s) {
        if (s->dirty && (s->getState() & IStatus::STATE_ERRORS)) raiseStatus(s->getErrors());
    }
};

// One raising status per thread, reused by every call of this layer.
RaisingStatus* st();
// One quiet status per thread, for the few calls whose failure is handled on
// the spot (releasing after a failed close, a refused counting block).
CheckStatusWrapper* quiet();
inline bool failed(CheckStatusWrapper* s) { return (s->getState() & IStatus::STATE_ERRORS) != 0; }

// Owners: Ref<T> releases a reference-counted interface, Disposed<T>
// disposes a disposable one (the parameter-block builders).
template <class T>
struct Releaser {
    void operator()(T* p) const noexcept { p->release(); }
};
template <class T>
using Ref = std::unique_ptr<T, Releaser<T>>;

template <class T>
struct Disposer {
    void operator()(T* p) const noexcept { p->dispose(); }
};
template <class T>
using Disposed = std::unique_ptr<T, Disposer<T>>;

// Ends a handle whose ending call (commit, rollback, close, free, detach)
// also releases it when it succeeds: on success the owner lets go; when the
// call raises the owner still holds the handle, which the caller keeps (a
// failed commit leaves the transaction active) or lets go of (release).
template <class T, class End>
void endHandle(Ref<T>& handle, End&& end) {
    end(handle.get());
    (void)handle.release();
}

// Ends a handle whatever happens: the ending call, or a plain release when it
// fails. Never raises. For destructors and for dropping a broken link.
template <class T, class End>
void endHandleQuietly(Ref<T>& handle, End&& end) noexcept {
    if (!handle) return;
    T* h = handle.release();
    end(h);
    if (failed(quiet())) h->release();
}

}  // namespace db::fb
