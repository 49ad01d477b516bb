#!/usr/bin/env bash
# Start-up and shut-down as the application log tells them, through system_probe.exe (the log
# on): the system report first, the set-up steps in their order, the memory dump last; a second
# copy started beside a running one leaves without touching its log, another program starts;
# closing the window ends the program without EndSystem; a second InitSystem fails and shuts
# down.
# Usage: system_log.sh BUILD_DIR
build=$1
source "$(dirname "$0")/lib.sh"
probe=$build/tests/system_probe.exe

log_text() { iconv -f CP932 -t UTF-8 "$1/AppLog.txt" | sed 's/\r$//'; }

# in_order FILE LINE...: each text is found on a line after the line of the one before.
in_order() {
  local file=$1 at=0 found
  shift
  for text in "$@"; do
    found=$(tail -n +"$((at + 1))" "$file" | grep -n -F -m1 -- "$text" | cut -d: -f1 || true)
    [ -n "$found" ] || fail "\"$text\" is missing from the log after line $at"
    at=$((at + found))
  done
}

# A second probe started in the same folder while the first runs ends at once with exit code 0
# and leaves the first one's log as it was. Then Escape: EndSystem, exit code 0.
folder=$(make_run_folder escape)
start probe "$folder" "$probe" run
use_display
wait_for_output probe "$folder" started=1
find_window "Pelto probe"
cp "$folder/AppLog.txt" "$work/first.log"
start second "$folder" "$probe" run
wait_for_exit second "$folder" 60
[ "$status" = 0 ] || fail "the second probe ended with exit code $status"
grep -q "started=1" "$folder/second.out" && fail "the second probe started"
cmp -s "$work/first.log" "$folder/AppLog.txt" ||
  fail "the second probe changed the first one's log: $(log_text "$folder" | head -n 3)"
echo "second probe: exit code 0, the first one's log untouched"
# Another program (the probe's file under another name) is not a second copy of this one: it
# starts and ends beside the first.
other=$(make_run_folder other)
start other "$other" "$build/tests/other_probe.exe" quick
wait_for_exit other "$other" 60
grep -q "init=0" "$other/other.out" ||
  fail "another program beside the probe did not start: $(cat "$other/other.out")"
grep -q "end=0" "$other/other.out" || fail "another program beside the probe did not end"
echo "another program: starts and ends beside the first"
focus_client
press_key Escape
wait_for_exit probe "$folder" 30
[ "$status" = 0 ] || fail "the probe ended with exit code $status"
grep -q "ended=1" "$folder/probe.out" || fail "EndSystem did not return"
log_text "$folder" >"$work/escape.log"
head -n 1 "$work/escape.log" | grep -q ":システムの情報を出力します$" ||
  fail "the log does not begin with the system report: $(head -n 1 "$work/escape.log")"
in_order "$work/escape.log" \
  "システムの情報を出力します" "	Pelto Ver2.20e" "	ＯＳ  Windows" "	ＣＰＵベンダ：" \
  "ＣＯＭの初期化... 成功しました" \
  "ソフトの２重起動検査... ２重起動はされていませんでした" \
  "メモリ総量:" "ソフトの実行優先レベルを上げました" \
  "ウインドウクラスを登録します... 登録に成功しました" \
  "ウインドウモード起動用のウインドウを作成します" "ＩＭＥを無効にしました" \
  "DirectInput関係初期化処理" "DirectInput 関連の初期化は正常に終了しました" \
  "DirectSound の初期化を行います" "DirectSound インターフェースの取得を行います....  成功" \
  "	DirectSound デバイスを列挙します" "DirectSound の初期化は正常に終了しました" \
  "DirectDraw 関連の初期化を行います" "DirectDraw 関連の初期化は正常に終了しました" \
  "文字コードバッファの初期化を行います... 完了しました" \
  "DirectDraw 関連の終了処理をおこないます" "DirectInput 関連の終了処理... 完了" \
  "DirectSound の終了処理は正常に終了しました" \
  "ウインドウを閉じようとしています" "ウインドウが破棄されようとしています" \
  "ソフトを終了する準備が整いました" "ＣＯＭを終了... 完了" "Alloc memory dump"
tail -n 3 "$work/escape.log" | grep -q "Total size:0(0.000kb)  Alloc num:0" ||
  fail "the log does not end with an empty memory dump: $(tail -n 3 "$work/escape.log")"
echo "Escape: the report first, the set-up in order, an empty memory dump last"

# Closing the window: ProcessMessage fails, the probe returns without EndSystem.
folder=$(make_run_folder close)
start probe "$folder" "$probe" run
wait_for_output probe "$folder" started=1
find_window "Pelto probe"
focus_client
press_key alt+F4
wait_for_exit probe "$folder" 30
[ "$status" = 0 ] || fail "closing the window ended the probe with exit code $status"
grep -q "closed=1" "$folder/probe.out" || fail "ProcessMessage did not report the closed window"
log_text "$folder" >"$work/close.log"
in_order "$work/close.log" "ウインドウを閉じようとしています" "ソフトを終了する準備が整いました"
grep -q "Alloc memory dump" "$work/close.log" && fail "EndSystem ran after the window closed"
echo "closing the window: exit code 0 without EndSystem"

# A second InitSystem without EndSystem fails in the COM step and shuts the system down.
folder=$(make_run_folder twice)
start probe "$folder" "$probe" twice
wait_for_exit probe "$folder" 60
grep -q "first=0" "$folder/probe.out" || fail "the first InitSystem failed"
grep -q "second=-1" "$folder/probe.out" || fail "the second InitSystem did not fail"
grep -q "after=-1" "$folder/probe.out" || fail "the system was not shut down"
log_text "$folder" | tail -n 3 | grep -q "Alloc num:0" ||
  fail "the failed start-up did not end with the memory dump"
echo "InitSystem twice: 0, then -1 and the system shut down"
