/*
 * Registers an SQLite file layer that holds unsynced bytes in memory, so that a test decides what
 * a power loss leaves on disk. Open pairs a handle of the unix layer with a Node, the cached image
 * shared by the handles of one inode; reads and writes touch only that image, and a sync copies it
 * to the file. Writes, truncates and syncs are counted, and at the chosen count Cut settles the
 * fate of the unsynced bytes and makes later reads and writes of cached files fail. Apart from
 * that, every k-th call can be made to fail.
 */
#include "reliability/PowerCutVfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace sky::testing {

// One file's contents as the program sees them (the page cache); the disk holds the synced
// state. Shared by every open handle on the same inode, and kept after the last close, since
// closing a file does not write it to disk either.
struct PowerCutVfs::Node {
    int fd = -1;  // our own handle, for writing what becomes durable
    std::vector<unsigned char> image;
    bool dirty = false;

    ~Node() {
        if (fd >= 0) ::close(fd);
    }
    // Loops because pread may return fewer bytes than asked. Reaching the end before the size
    // fstat gave is a failure too, and *out may then be partly filled.
    bool ReadDisk(std::vector<unsigned char>* out) const {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return false;
        out->assign(static_cast<std::size_t>(st.st_size), 0);
        std::size_t done = 0;
        while (done < out->size()) {
            ssize_t n =
                ::pread(fd, out->data() + done, out->size() - done, static_cast<off_t>(done));
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // The length is set last, which matters when a file shrinks: with 4096 bytes on disk and an
    // image of 1024, the 3072 old bytes would otherwise stay at the end.
    void WriteDisk(const std::vector<unsigned char>& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n =
                ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n <= 0) throw std::runtime_error("power-cut layer: cannot write to disk");
            done += static_cast<std::size_t>(n);
        }
        if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
            throw std::runtime_error("power-cut layer: cannot set a file's size");
    }
    // dirty is cleared only once WriteDisk has returned, so a node whose write threw still counts
    // as unsynced.
    void Flush() {
        if (!dirty) return;
        WriteDisk(image);
        dirty = false;
    }
};

// The handle SQLite holds: ours first, the unix layer's right behind it.
// SQLite gives the file object 8-byte alignment: nothing here may ask for more.
struct PowerCutVfs::File {
    sqlite3_file base;
    PowerCutVfs* owner;
    std::shared_ptr<Node> node;  // null: passed straight through (temporary files)

    // SQLite allocates one block of szOsFile bytes per handle, which the constructor sizes as this
    // struct plus the unix layer's, so the second part starts sizeof(File) bytes in.
    sqlite3_file* real() {
        return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + sizeof(File));
    }
    static File& Of(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }

    // The destructor is called by hand because Open built the File in memory that SQLite owns.
    // Unsynced bytes are not written here: nodes_ still holds the image for the next open or for
    // the cut.
    static int Close(sqlite3_file* f) {
        File& me = Of(f);
        sqlite3_file* r = me.real();
        int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
        me.node.reset();
        me.~File();
        return rc;
    }
    // SQLite requires the missing part of a short read to be zeroed. With an image of 100 bytes,
    // reading 50 at offset 80 copies 20, zeroes 30 and returns SQLITE_IOERR_SHORT_READ.
    static int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
        File& me = Of(f);
        if (!me.node) return me.real()->pMethods->xRead(me.real(), out, amount, offset);
        if (int rc = me.owner->Injected(SQLITE_IOERR_READ)) return rc;
        const auto& img = me.node->image;
        const auto at = static_cast<std::size_t>(offset);
        const std::size_t n =
            at >= img.size() ? 0 : std::min(img.size() - at, static_cast<std::size_t>(amount));
        if (n) std::memcpy(out, img.data() + at, n);
        if (n < static_cast<std::size_t>(amount)) {
            std::memset(static_cast<char*>(out) + n, 0, static_cast<std::size_t>(amount) - n);
            return SQLITE_IOERR_SHORT_READ;
        }
        return SQLITE_OK;
    }
    // The image changes before the operation is counted, so a write the cut falls on may still
    // survive on disk although SQLite is told it failed. An injected failure returns earlier and
    // leaves the image alone. Writing past the end fills the gap with zeros: 10 bytes at offset
    // 200 of a 100-byte image make it 210 long, with 100 to 199 zero.
    static int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        File& me = Of(f);
        if (!me.node) return me.real()->pMethods->xWrite(me.real(), data, amount, offset);
        if (int rc = me.owner->Injected(SQLITE_IOERR_WRITE)) return rc;
        auto& img = me.node->image;
        const auto at = static_cast<std::size_t>(offset);
        if (img.size() < at + static_cast<std::size_t>(amount))
            img.resize(at + static_cast<std::size_t>(amount), 0);
        std::memcpy(img.data() + at, data, static_cast<std::size_t>(amount));
        me.node->dirty = true;
        return me.owner->CountChange() ? SQLITE_IOERR_WRITE : SQLITE_OK;
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        File& me = Of(f);
        if (!me.node) return me.real()->pMethods->xTruncate(me.real(), size);
        if (int rc = me.owner->Injected(SQLITE_IOERR_TRUNCATE)) return rc;
        me.node->image.resize(static_cast<std::size_t>(size), 0);
        me.node->dirty = true;
        return me.owner->CountChange() ? SQLITE_IOERR_TRUNCATE : SQLITE_OK;
    }
    // After an injected failure the node stays dirty, so its bytes remain at the mercy of a cut
    // until a later sync succeeds.
    static int Sync(sqlite3_file* f, int flags) {
        File& me = Of(f);
        if (!me.node) return me.real()->pMethods->xSync(me.real(), flags);
        if (int rc = me.owner->Injected(SQLITE_IOERR_FSYNC)) return rc;
        // The cut may come before this sync reaches the disk.
        if (me.owner->CountChange()) return SQLITE_IOERR_FSYNC;
        me.node->Flush();
        return SQLITE_OK;
    }
    // Answers from the image, because the disk file keeps its old length until the next sync. It
    // tests cut_ directly, so asking for the size doesn't advance the FailEvery count.
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
        File& me = Of(f);
        if (!me.node) return me.real()->pMethods->xFileSize(me.real(), size);
        if (me.owner->cut_) return SQLITE_IOERR_FSTAT;
        *size = static_cast<sqlite3_int64>(me.node->image.size());
        return SQLITE_OK;
    }
    static int Lock(sqlite3_file* f, int level) {
        return Of(f).real()->pMethods->xLock(Of(f).real(), level);
    }
    static int Unlock(sqlite3_file* f, int level) {
        return Of(f).real()->pMethods->xUnlock(Of(f).real(), level);
    }
    static int CheckReservedLock(sqlite3_file* f, int* out) {
        return Of(f).real()->pMethods->xCheckReservedLock(Of(f).real(), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg) {
        File& me = Of(f);
        // These would size or map the disk file behind the cache's back.
        if (me.node && (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_MMAP_SIZE ||
                        op == SQLITE_FCNTL_CHUNK_SIZE))
            return SQLITE_NOTFOUND;
        return me.real()->pMethods->xFileControl(me.real(), op, arg);
    }
    static int SectorSize(sqlite3_file* f) {
        return Of(f).real()->pMethods->xSectorSize(Of(f).real());
    }
    static int DeviceCharacteristics(sqlite3_file* f) {
        return Of(f).real()->pMethods->xDeviceCharacteristics(Of(f).real());
    }
    // The shared-memory index is not durable on any machine: straight to the unix layer.
    static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return Of(f).real()->pMethods->xShmMap(Of(f).real(), region, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return Of(f).real()->pMethods->xShmLock(Of(f).real(), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Of(f).real()->pMethods->xShmBarrier(Of(f).real()); }
    static int ShmUnmap(sqlite3_file* f, int deleteFlag) {
        return Of(f).real()->pMethods->xShmUnmap(Of(f).real(), deleteFlag);
    }
    // No memory-mapped reads: every read must come from the cache.
    static int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
        *out = nullptr;
        // A null pointer with SQLITE_OK means that nothing is mapped, and SQLite then falls back
        // to xRead.
        return SQLITE_OK;
    }
    static int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

    // Version 3 is the one that has xFetch and xUnfetch, so both must be filled in.
    static const sqlite3_io_methods* Methods() {
        static const sqlite3_io_methods methods = {3,
                                                   Close,
                                                   Read,
                                                   Write,
                                                   Truncate,
                                                   Sync,
                                                   FileSize,
                                                   Lock,
                                                   Unlock,
                                                   CheckReservedLock,
                                                   FileControl,
                                                   SectorSize,
                                                   DeviceCharacteristics,
                                                   ShmMap,
                                                   ShmLock,
                                                   ShmBarrier,
                                                   ShmUnmap,
                                                   Fetch,
                                                   Unfetch};
        return &methods;
    }
};

// SQLite keeps the pointers to vfs_ and to the text of name_, so this object must stay where it is
// while registered. The 0 at registration means it is not made the default: only connections that
// ask for it by name go through it.
PowerCutVfs::PowerCutVfs(std::string name) : name_(std::move(name)) {
    real_ = sqlite3_vfs_find("unix");
    if (!real_) throw std::runtime_error("SQLite has no unix file layer");
    vfs_.iVersion = 2;
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = name_.c_str();
    vfs_.pAppData = this;
    vfs_.xOpen = Open;
    vfs_.xDelete = Delete;
    vfs_.xAccess = Access;
    vfs_.xFullPathname = FullPathname;
    vfs_.xRandomness = Randomness;
    vfs_.xSleep = Sleep;
    vfs_.xCurrentTime = CurrentTime;
    vfs_.xGetLastError = GetLastError;
    vfs_.xCurrentTimeInt64 = CurrentTimeInt64;
    if (sqlite3_vfs_register(&vfs_, 0) != SQLITE_OK)
        throw std::runtime_error("cannot register the power-cut layer");
}

// Close the connections first, as each File holds a plain pointer to this object. Images that were
// never synced or settled are dropped unwritten.
PowerCutVfs::~PowerCutVfs() {
    sqlite3_vfs_unregister(&vfs_);
}

PowerCutVfs& PowerCutVfs::Of(sqlite3_vfs* vfs) {
    return *static_cast<PowerCutVfs*>(vfs->pAppData);
}

// The number is compared with the running total in operations_, which is not restarted here. After
// 10 counted changes, 12 cuts at the second one from now, while 10 or less never cuts.
void PowerCutVfs::CutAt(std::int64_t operation, std::uint32_t seed, Fate fate) {
    cutAt_ = operation;
    seed_ = seed;
    fate_ = fate;
}

void PowerCutVfs::CutNow(std::uint32_t seed, Fate fate) {
    seed_ = seed;
    fate_ = fate;
    Cut();
}

// With k = 3 the 3rd, 6th and 9th calls that reach the check are picked; zero or less turns this
// off. Restarting counted_ makes the series begin at this call.
void PowerCutVfs::FailEvery(int k, Failure failure) {
    failEvery_ = k;
    failure_ = failure;
    counted_ = 0;
}

// Write, Truncate and Sync come here only after Injected has let them pass, so a refused call
// doesn't move the cut point.
bool PowerCutVfs::CountChange() {
    ++operations_;
    if (cutAt_ > 0 && operations_ == cutAt_) {
        Cut();
        return true;
    }
    return false;
}

// The caller passes the error code of its own operation, which serves both as the result and to
// tell which kind of call this is. The cut is tested first, so from then on every caller fails
// whatever FailEvery says.
int PowerCutVfs::Injected(int ioerr) {
    if (cut_) return ioerr;
    if (failEvery_ <= 0 || ++counted_ % failEvery_ != 0) return SQLITE_OK;
    ++failures_;
    // A full disk refuses writes; reads and syncs of what is there still work.
    if (failure_ == Failure::DiskFull)
        return ioerr == SQLITE_IOERR_WRITE || ioerr == SQLITE_IOERR_TRUNCATE ? SQLITE_FULL
                                                                             : SQLITE_OK;
    return ioerr;
}

// Runs once; cut_ guards against a second cut. Clean nodes are skipped because their disk contents
// already match, and for the others the old disk bytes are read back to be weighed against the
// image. The same seed gives the same sequence of random numbers.
void PowerCutVfs::Cut() {
    if (cut_) return;
    cut_ = true;
    std::mt19937 rng(seed_);
    constexpr std::size_t kStretch = 512;
    for (auto& [id, node] : nodes_) {
        if (!node->dirty) continue;
        std::vector<unsigned char> disk;
        if (!node->ReadDisk(&disk)) continue;
        const auto& img = node->image;
        std::vector<unsigned char> out;
        switch (fate_) {
            case Fate::DropAll:
                out = disk;
                break;
            case Fate::KeepAll:
                out = img;
                break;
            case Fate::Random: {
                // A grown or shrunk file keeps either size; the stretches decide the bytes.
                std::size_t size = img.size();
                // An image of 1500 bytes over a disk file of 1000 ends up at either length, with
                // even odds.
                if (disk.size() != img.size()) {
                    ++report_.resized;
                    if (rng() % 2) size = disk.size();
                }
                out.assign(size, 0);
                // Each stretch has its own fate. A size of 1300 gives 0 to 511, 512 to 1023 and a
                // short last one, 1024 to 1299.
                for (std::size_t at = 0; at < size; at += kStretch) {
                    const std::size_t end = std::min(size, at + kStretch);
                    // Bytes past the end of the shorter version count as zeros, so a dropped
                    // stretch in the grown part of a file becomes zeros.
                    auto byteOf = [](const std::vector<unsigned char>& v, std::size_t i) {
                        return i < v.size() ? v[i] : static_cast<unsigned char>(0);
                    };
                    bool differs = false;
                    for (std::size_t i = at; i < end && !differs; ++i)
                        differs = byteOf(disk, i) != byteOf(img, i);
                    // 0 to 44 keeps the new bytes, 45 to 79 the old ones, and 80 to 99 tears the
                    // stretch. A number is drawn for unchanged stretches too, but these come out
                    // the same whatever it is and are left out of the report.
                    const unsigned roll = rng() % 100;
                    for (std::size_t i = at; i < end; ++i) {
                        const unsigned char old = byteOf(disk, i), now = byteOf(img, i);
                        if (!differs || roll < 45)
                            out[i] = now;
                        else if (roll < 80)
                            out[i] = old;
                        else
                            // Torn: only the bytes the write changed are garbage, as a disk
                            // with power-safe overwrite (what the unix layer reports) promises.
                            out[i] = old == now ? old : static_cast<unsigned char>(rng());
                    }
                    if (differs) {
                        if (roll < 45)
                            ++report_.kept;
                        else if (roll < 80)
                            ++report_.dropped;
                        else
                            ++report_.torn;
                    }
                }
                break;
            }
        }
        node->WriteDisk(out);
        node->dirty = false;
    }
    // Open handles keep their nodes until closed; everything they do from now on fails.
    nodes_.clear();
}

// Makes everything written so far durable without a sync from SQLite and without counting an
// operation. After a cut it does nothing, so it can't undo the loss.
void PowerCutVfs::Settle() {
    if (cut_) return;
    for (auto& [id, node] : nodes_) node->Flush();
}

// Takes over fd: it is closed here or by the Node that keeps it. The key is device and inode
// rather than the path, so two names for one file share an image, and reopening a file finds its
// unsynced bytes.
std::shared_ptr<PowerCutVfs::Node> PowerCutVfs::NodeFor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto& slot = nodes_[{st.st_dev, st.st_ino}];
    if (slot) {
        ::close(fd);  // the cache for this file is already held
        return slot;
    }
    slot = std::make_shared<Node>();
    slot->fd = fd;
    if (!slot->ReadDisk(&slot->image)) {
        // Dropping the entry destroys the new Node, which closes fd. slot refers into that entry
        // and must not be used afterwards.
        nodes_.erase({st.st_dev, st.st_ino});
        return nullptr;
    }
    return slot;
}

int PowerCutVfs::Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags,
                      int* outFlags) {
    PowerCutVfs& me = Of(vfs);
    // File{} zeroes base, so a return before the end leaves pMethods null, which tells SQLite
    // there is nothing to close.
    auto* file = new (f) File{};
    file->owner = &me;
    if (me.cut_) return SQLITE_CANTOPEN;
    int rc = me.real_->xOpen(me.real_, name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK) {
        file->~File();
        f->pMethods = nullptr;
        return rc;
    }
    // Files without a name or deleted on close can't outlive a power loss, so they get no Node.
    // For the rest our own handle is opened after the unix layer's, which may just have created
    // the file.
    if (name && !(flags & SQLITE_OPEN_DELETEONCLOSE)) {
        int fd = ::open(name, ((flags & SQLITE_OPEN_READONLY) ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        if (fd >= 0) file->node = me.NodeFor(fd);
        if (!file->node) {
            file->real()->pMethods->xClose(file->real());
            file->~File();
            f->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
    }
    f->pMethods = File::Methods();
    return SQLITE_OK;
}

// The image must go with the file: the system can give the same inode number to a new file, which
// would then start with the old contents. A handle still open keeps its Node, but Cut and Settle
// no longer reach it. The removal itself takes effect at once and is not counted as an operation.
int PowerCutVfs::Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    PowerCutVfs& me = Of(vfs);
    if (me.cut_) return SQLITE_IOERR_DELETE;
    struct stat st {};
    if (::stat(name, &st) == 0) me.nodes_.erase({st.st_dev, st.st_ino});
    return me.real_->xDelete(me.real_, name, syncDir);
}

// This and the functions below pass real_ on instead of vfs, because the unix layer's functions
// expect their own structure and its pAppData.
int PowerCutVfs::Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return Of(vfs).real_->xAccess(Of(vfs).real_, name, flags, out);
}
int PowerCutVfs::FullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    return Of(vfs).real_->xFullPathname(Of(vfs).real_, name, n, out);
}
int PowerCutVfs::Randomness(sqlite3_vfs* vfs, int n, char* out) {
    return Of(vfs).real_->xRandomness(Of(vfs).real_, n, out);
}
int PowerCutVfs::Sleep(sqlite3_vfs* vfs, int micros) {
    return Of(vfs).real_->xSleep(Of(vfs).real_, micros);
}
int PowerCutVfs::CurrentTime(sqlite3_vfs* vfs, double* out) {
    return Of(vfs).real_->xCurrentTime(Of(vfs).real_, out);
}
int PowerCutVfs::GetLastError(sqlite3_vfs* vfs, int n, char* out) {
    return Of(vfs).real_->xGetLastError(Of(vfs).real_, n, out);
}
int PowerCutVfs::CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return Of(vfs).real_->xCurrentTimeInt64(Of(vfs).real_, out);
}

}  // namespace sky::testing
