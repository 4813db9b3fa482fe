#!/bin/sh
# A stand-in external player for tests. It writes its arguments, each ended by a NUL byte, to
# $DUZIDU_PLAYER_LOG (renamed into place last, so the file's presence means the rest is written)
# and then acts as $DUZIDU_PLAYER_MODE says:
#   exit      end at once;
#   stubborn  ignore SIGTERM (its child inherits that) and wait for a child that sleeps;
#   anything else: wait for a child that sleeps.
# Beside the log: .pids holds "own-pid child-pid", .stdout where its standard output goes.
log=$DUZIDU_PLAYER_LOG
out=$(readlink "/proc/$$/fd/1")
echo "$out" > "$log.stdout"
printf '%s\0' "$@" > "$log.part"
if [ "$DUZIDU_PLAYER_MODE" = exit ]; then
  mv "$log.part" "$log"
  exit 0
fi
[ "$DUZIDU_PLAYER_MODE" = stubborn ] && trap '' TERM
sleep 60 &
echo "$$ $!" > "$log.pids"
mv "$log.part" "$log"
wait
