#!/usr/bin/perl
# A small HTTP/1.0 server for the chat example (./run.sh chat and its end-to-end check): listens
# on a port of 127.0.0.1 the system picks, writes the port to the file named by its first
# argument, and answers every request with the text of its second argument until it is killed.
use strict;
use warnings;
use IO::Socket::INET;

my ($port_file, $text) = @ARGV;
my $server = IO::Socket::INET->new(LocalAddr => '127.0.0.1', LocalPort => 0, Listen => 5,
                                   Proto => 'tcp', ReuseAddr => 1) or die "listen: $!";
open(my $out, '>', "$port_file.part") or die "$port_file: $!";
print $out $server->sockport(), "\n";
close($out);
rename("$port_file.part", $port_file) or die "rename: $!";
while (my $client = $server->accept()) {
  while (my $line = <$client>) {
    last if $line =~ /^\r?\n$/;
  }
  print $client "HTTP/1.0 200 OK\r\nContent-Length: " . length($text) . "\r\n\r\n" . $text;
  close($client);
}
