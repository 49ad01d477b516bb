#!/usr/bin/perl
# Makes the fixtures ImageMagick cannot write, from files it did write:
#   craft.pl topdown IN.bmp OUT.bmp          rows reversed, height negated (uncompressed BMP)
#   craft.pl rle4 IN.bmp OUT.bmp             4-bit BMP re-coded as BI_RLE4
#   craft.pl tga-rtl IN.tga OUT.tga          pixels stored right to left (uncompressed TGA)
#   craft.pl tga-extension ATTR IN OUT       extension area (attributes type ATTR) and footer added
#   craft.pl bgra LAYOUT WIDTH HEIGHT IN.raw OUT
#     IN.raw holds 8-bit blue, green, red, alpha. LAYOUT 0x10101010 widens each byte v to a
#     16-bit little-endian value whose high byte is v and whose low byte is not.
use strict;
use warnings;

sub slurp {
  my ($path) = @_;
  open(my $in, '<:raw', $path) or die "craft: $path: $!\n";
  local $/;
  return scalar <$in>;
}

sub spill {
  my ($path, $bytes) = @_;
  open(my $out, '>:raw', $path) or die "craft: $path: $!\n";
  print $out $bytes or die "craft: $path: $!\n";
  close($out) or die "craft: $path: $!\n";
}

sub bmp_fields {
  my ($file) = @_;
  my ($offset) = unpack('V', substr($file, 10, 4));
  my ($width, $height, $planes, $bits, $compression) = unpack('l< l< v v V', substr($file, 18, 16));
  my $row = int(($width * $bits + 31) / 32) * 4;
  return ($offset, $width, $height, $bits, $compression, $row);
}

sub topdown {
  my ($file) = @_;
  my ($offset, $width, $height, $bits, $compression, $row) = bmp_fields($file);
  die "craft: topdown needs an uncompressed bottom-up BMP\n" if $compression == 1 || $compression == 2 || $height < 0;
  my @rows = map { substr($file, $offset + $_ * $row, $row) } 0 .. $height - 1;
  substr($file, 22, 4) = pack('l<', -$height);
  substr($file, $offset, $row * $height) = join('', reverse @rows);
  return $file;
}

# Runs of one colour only: count, index in both nibbles; then end of line, end of picture.
sub rle4 {
  my ($file) = @_;
  my ($offset, $width, $height, $bits, $compression, $row) = bmp_fields($file);
  die "craft: rle4 needs an uncompressed 4-bit BMP\n" unless $bits == 4 && $compression == 0;
  my $code = '';
  for my $y (0 .. $height - 1) {
    my @pixels = map { hex } split //, unpack('H*', substr($file, $offset + $y * $row, $row));
    splice(@pixels, $width);
    while (@pixels) {
      my $n = 1;
      $n++ while $n < @pixels && $n < 255 && $pixels[$n] == $pixels[0];
      $code .= pack('C C', $n, $pixels[0] * 17);
      splice(@pixels, 0, $n);
    }
    $code .= pack('C C', 0, 0);
  }
  $code .= pack('C C', 0, 1);
  $file = substr($file, 0, $offset) . $code;
  substr($file, 2, 4) = pack('V', length $file);
  substr($file, 30, 8) = pack('V V', 2, length $code);
  return $file;
}

sub tga_rtl {
  my ($file) = @_;
  my ($id, $mapType, $type, $mapFirst, $mapLength, $mapBits, $x, $y, $width, $height, $bits, $descriptor) =
      unpack('C C C v v C v v v v C C', $file);
  die "craft: tga-rtl needs an uncompressed TGA without ID\n" unless $id == 0 && ($type == 1 || $type == 2);
  my $start = 18 + ($mapType ? $mapLength * int(($mapBits + 7) / 8) : 0);
  my $size = $bits / 8;
  for my $row (0 .. $height - 1) {
    my $at = $start + $row * $width * $size;
    my @pixels = unpack("(a$size)$width", substr($file, $at, $width * $size));
    substr($file, $at, $width * $size) = join('', reverse @pixels);
  }
  substr($file, 17, 1) = pack('C', $descriptor | 0x10);
  return $file;
}

sub tga_extension {
  my ($attributes, $file) = @_;
  my $extension = pack('v', 495) . ("\0" x 492) . pack('C', $attributes);
  my $footer = pack('V V', length $file, 0) . "TRUEVISION-XFILE.\0";
  return $file . $extension . $footer;
}

sub bgra {
  my ($layout, $width, $height, $raw) = @_;
  if ($layout == 0x10101010) {
    $raw = join('', map { pack('C C', $_ < 128 ? $_ + 100 : $_ - 100, $_) } unpack('C*', $raw));
  }
  return 'BGRA' . pack('V V V', $layout, $width, $height) . $raw;
}

my $step = shift @ARGV // '';
if ($step eq 'topdown' && @ARGV == 2) {
  spill($ARGV[1], topdown(slurp($ARGV[0])));
} elsif ($step eq 'rle4' && @ARGV == 2) {
  spill($ARGV[1], rle4(slurp($ARGV[0])));
} elsif ($step eq 'tga-rtl' && @ARGV == 2) {
  spill($ARGV[1], tga_rtl(slurp($ARGV[0])));
} elsif ($step eq 'tga-extension' && @ARGV == 3) {
  spill($ARGV[2], tga_extension($ARGV[0], slurp($ARGV[1])));
} elsif ($step eq 'bgra' && @ARGV == 5) {
  spill($ARGV[4], bgra(hex($ARGV[0]), $ARGV[1], $ARGV[2], slurp($ARGV[3])));
} else {
  die "usage: craft.pl topdown|rle4|tga-rtl IN OUT | tga-extension ATTR IN OUT | bgra LAYOUT W H IN OUT\n";
}
