#!/usr/bin/env bash
# The chat example end to end: two copies on 127.0.0.1, one listening and one connecting, each in
# a folder of its own; the listening copy fetches the news from a small local HTTP server and
# draws it; a peer that sends 10,000 lines in one burst has each of them read, and one that
# connects and drops at once is let go; after them text typed in one window still arrives in the
# other and is drawn in both; Escape ends both with exit code 0 and an empty memory dump last in
# each log.
# Usage: chat.sh BUILD_DIR
build=$1
source "$(dirname "$0")/../viewer/lib.sh"
source "$(dirname "$0")/example_lib.sh"
chat=$build/examples/chat/chat.exe

perl "$root/examples/chat/news_server.pl" "$work/news.port" "Pelto news: all quiet" &
news_pid=$!
started_pids+=("$news_pid")
for _ in $(seq 100); do [ -f "$work/news.port" ] && break; sleep 0.1; done
[ -f "$work/news.port" ] || fail "the news server did not start"
port=$((20000 + $$ % 20000))

listener=$work/listener
joiner=$work/joiner
mkdir -p "$listener" "$joiner"
start listener "$listener" "$chat" listen "$port" "http://127.0.0.1:$(cat "$work/news.port")/news"
use_display
wait_for_log "$listener" "listening $port"
start joiner "$joiner" "$chat" connect "$port"
wait_for_log "$listener" "connected"
wait_for_log "$joiner" "connected"
wait_for_log "$listener" "news Pelto news: all quiet"
echo "joined, and the news fetched"

# Two peers of Perl's: one sends 10,000 framed lines at once (each NetWorkSend's 4-byte length,
# little-endian, then the line) and stays; one connects and drops at once.
perl -MIO::Socket::INET -e '
  my $s = IO::Socket::INET->new(PeerAddr => "127.0.0.1", PeerPort => $ARGV[0]) or die "burst: $!";
  my $d = ""; for my $i (0 .. 9999) { my $l = "burst $i\n"; $d .= pack("V", length $l) . $l }
  print $s $d; sleep 120' "$port" &
started_pids+=($!)
perl -MIO::Socket::INET -e '
  IO::Socket::INET->new(PeerAddr => "127.0.0.1", PeerPort => $ARGV[0]) or die "drop: $!"' "$port" ||
  fail "the peer that drops could not connect"
wait_for_log "$listener" "received burst 9999"
n=$(log_text "$listener" | grep -c "received burst ")
[ "$n" = 10000 ] || fail "the listener read $n lines of the burst, not 10000"
echo "a burst of 10,000 lines read line by line, and a peer that dropped let go"

# say TITLE FROM_FOLDER TO_FOLDER TEXT: typed into one window, it reaches the other.
say() {
  bring_up "$1"
  focus_client
  xdotool type --delay 60 "$4"
  xdotool key Return
  wait_for_log "$2" "sent $4"
  wait_for_log "$3" "received $4"
  echo "\"$4\" typed in \"$1\" arrived"
}
say "Pelto chat - connect" "$joiner" "$listener" "hello there"
say "Pelto chat - listen" "$listener" "$joiner" "hi back"

# Both windows draw the two lines of the history in white.
for title in "Pelto chat - listen" "Pelto chat - connect"; do
  bring_up "$title"
  shot "$work/shot.png"
  for band in 640x20+0+64 640x20+0+86; do
    n=$(white_pixels "$work/shot.png" "$band")
    [ "$n" -gt 20 ] || fail "\"$title\" draws $n white pixels in the history line $band"
  done
done
echo "both windows show both lines"

for pair in "Pelto chat - connect:joiner:$joiner" "Pelto chat - listen:listener:$listener"; do
  IFS=: read -r title name folder <<<"$pair"
  bring_up "$title"
  focus_client
  press_key Escape
  wait_for_exit "$name" "$folder" 30
  [ "$status" = 0 ] || fail "Escape ended the $name with exit code $status"
  expect_empty_dump "$folder"
done
echo "Escape: both ended with exit code 0 and an empty memory dump"
