// The Event dialog run on an event of the song, and its Ok inside the edit bracket.
#pragma once

#include "events/eventDialog.h"

namespace duzidu {

// Ok on currentSong: builds the new event from the fields and puts it in place of the edited one
// inside the edit bracket. 1 when the song changed; 0 when Ok was refused like Cancel (a track
// number outside 0 ... highestEventTrack, no memory, or the bracket refused) and the song is as
// it was.
int eventDialogOk(const EventDialogFields& fields, Event* edited);

// The dialog on an event of currentSong, run through the view hooks; the caller holds the song
// (acquireSong) and releases it afterwards. 1 after Ok changed the song, 0 otherwise.
int runEventDialog(Event* edited);

}  // namespace duzidu
