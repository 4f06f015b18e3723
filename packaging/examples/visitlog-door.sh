#!/bin/sh
# /srv/wildcat/visitlog-door.sh: node N's door, run after each call
node="$1"
umask 027
cd "/srv/wildcat/NODES/NODE$node" || { [ "$2" = check ] && exit 1; exit 0; }
export VISITLOG_LOG=/var/log/visitlog/visitlog.log
line="TODAY -c:0 -k -q"
[ "$2" = check ] && line="--check $line"
WCNODEID="$node" visitlog $line
