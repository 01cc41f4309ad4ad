// publish/publish_lock.cpp -- one publish at a time per target: the lock
// folder .pagloom-lock beside the list, made where none is (a folder is
// made exclusively by a folder target and by an SFTP server alike), with
// the file "owner" in it that names the run holding it. The holder writes
// the owner again every 20 s; a lock not written for 60 s is one whose run
// has gone, and is taken over.
#include <chrono>

#include "publish/publish_state.h"

namespace {

constexpr long long kRefreshSeconds = 20;
constexpr long long kStaleSeconds = 60;

long long SecondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A run of this machine whose process is gone (killed, or its machine
// restarted) holds nothing, whenever it last wrote its owner.
bool OwnerHasEnded(const Text& owner) {
    constexpr TextView kPid = "pid ";
    const size_t on = owner.find(" on ");
    if (!BeginsWith(owner, kPid) || on == Text::npos) return false;
    const long long process = DecimalValue(TextView(owner).substr(kPid.size(), on - kPid.size()));
    const Text host = HostName() + " since ";
    if (process <= 0 || owner.compare(on + 4, host.size(), host) != 0) return false;
    return !ProcessIsRunning(process);
}

void Refresh(PublishLock& lock) {
    std::unique_lock<std::mutex> hold(lock.Guard);
    while (!lock.Stopping) {
        if (lock.Wake.wait_for(hold, std::chrono::seconds(kRefreshSeconds),
                               [&lock] { return lock.Stopping; }))
            break;
        const Text owner = PublishLockOwnerText(lock.Owner, SecondsNow());
        hold.unlock();
        lock.Target.Sftp ? RefreshSftpLock(lock.Target, owner)
                         : RefreshFolderLock(lock.Target, owner);
        hold.lock();
    }
}

}  // namespace

Text PublishLockOwnerText(const Text& owner, long long refreshed) {
    return owner + "\nrefreshed " + NumberText(refreshed) + "\n";
}

bool ParsePublishLockOwner(TextView text, Text& owner, long long& refreshed) {
    const size_t end = text.find('\n');
    const TextView rest = end == TextView::npos ? TextView() : text.substr(end + 1);
    constexpr TextView kRefreshed = "refreshed ";
    if (end == 0 || rest.substr(0, kRefreshed.size()) != kRefreshed) return false;
    const TextView digits = rest.substr(kRefreshed.size(), rest.find('\n') - kRefreshed.size());
    refreshed = DecimalValue(digits);
    if (digits.empty() || refreshed < 0) return false;
    owner = Text(text.substr(0, end));
    return !HasControlByte(owner);
}

bool TakePublishLock(const PublishTarget& target, PublishLock& lock) {
    lock.Target = target;
    lock.Owner = "pid " + NumberText(ProcessNumber()) + " on " + HostName() + " since " +
                 UtcTimeText(SecondsNow());
    for (int attempt = 0; attempt < 2; ++attempt) {
        Text found;
        const LockAttempt tried =
            target.Sftp
                ? TrySftpLock(target, PublishLockOwnerText(lock.Owner, SecondsNow()), found)
                : TryFolderLock(target, PublishLockOwnerText(lock.Owner, SecondsNow()), found);
        if (tried == LockAttempt::Failed) return false;
        if (tried == LockAttempt::Taken) {
            lock.Held = true;
            lock.Refresher = std::thread(Refresh, std::ref(lock));
            return true;
        }
        Text owner;
        long long refreshed = 0;
        if (!ParsePublishLockOwner(found, owner, refreshed)) {
            ShowPublishFailure(target.Typed +
                               " is being published by another run, or one cut off "
                               "left its " +
                               kPublishLockName +
                               " folder: when no publish runs, remove it there and publish again");
            return false;
        }
        if (SecondsNow() - refreshed <= kStaleSeconds && !OwnerHasEnded(owner)) {
            ShowPublishFailure(target.Typed + " is being published by another run (" + owner + ")");
            return false;
        }
        // Not written for a minute: its run has gone.
        if (!(target.Sftp ? BreakSftpLock(target) : BreakFolderLock(target))) return false;
    }
    ShowPublishFailure(target.Typed + " is being published by another run");
    return false;
}

void ReleasePublishLock(PublishLock& lock) {
    if (!lock.Held) return;
    {
        std::lock_guard<std::mutex> hold(lock.Guard);
        lock.Stopping = true;
    }
    lock.Wake.notify_all();
    lock.Refresher.join();
    lock.Target.Sftp ? BreakSftpLock(lock.Target) : BreakFolderLock(lock.Target);
    lock.Held = false;
}
