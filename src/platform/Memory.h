#pragma once

namespace pelmar {

// Blocks of 128 KiB and more get pages of their own, given back to the system when they are
// freed. glibc's default raises that bound each time such a block is freed, and then the
// passing blocks of the loading (the runs of calls sorted on other threads, the backup's
// blocks) come from the heap, where the holes they leave between the lists stay resident
// for the whole session, by a few megabytes more or less from one start to the next. Called
// once, first thing in main(); elsewhere it does nothing.
void keepBigBlocksApart();

}  // namespace pelmar
