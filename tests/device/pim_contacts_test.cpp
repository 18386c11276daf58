// Contact records from store properties, their display text, and photos
// fitted into frames.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "device/contact_photo.h"
#include "device/contacts.h"
#include "gfx/pixel.h"
#include "platform/pim/pim_store.h"
#include "platform/png.h"
#include "tests/testing/temp_device.h"

namespace {

namespace pim = platform::pim;
using lv::ContactField;
using lv::ContactRecord;

ContactRecord named(std::u16string first, std::u16string last, std::u16string company = {}) {
  ContactRecord c;
  c.first_name = std::move(first);
  c.last_name = std::move(last);
  c.company = std::move(company);
  return c;
}

// contact_text puts the first name first, or the last name first when by_last is set, joined by
// one space. The company is used only when both names are empty, so a contact with names and a
// company shows the names. A lone name gets no extra space, and an empty record gives an empty
// string.
TEST(ContactText, NamesInEitherOrderElseTheCompany) {
  struct Case {
    ContactRecord contact;
    bool by_last;
    std::u16string expected;
  };
  const Case cases[] = {
      {named(u"", u"", u"Acme Ltd"), false, u"Acme Ltd"},
      {named(u"", u"", u"Acme Ltd"), true, u"Acme Ltd"},
      {named(u"Ann", u"Lee"), false, u"Ann Lee"},
      {named(u"Ann", u"Lee", u"Acme Ltd"), true, u"Lee Ann"},
      {named(u"", u"Lee"), false, u"Lee"},
      {named(u"", u"Lee"), true, u"Lee"},
      {named(u"Ann", u""), true, u"Ann"},
      {named(u"", u""), false, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(lv::contact_text(c.contact, c.by_last), c.expected);
}

// contact_category groups field types: 0 to 8 give 0, 9 to 11 give 1, 12 gives 2, and 13 and above
// or negative types give 4.
TEST(ContactFields, CategoriesAndNames) {
  EXPECT_EQ(lv::contact_category(-1), 4);
  for (int t = 0; t <= 8; ++t) EXPECT_EQ(lv::contact_category(t), 0);
  for (int t = 9; t <= 11; ++t) EXPECT_EQ(lv::contact_category(t), 1);
  EXPECT_EQ(lv::contact_category(12), 2);
  EXPECT_EQ(lv::contact_category(13), 4);
  EXPECT_EQ(lv::contact_category(23), 4);
  // The names table has 24 entries, so types 0 to 23 are named and any index past it, such as 99,
  // reads "Unknown".
  EXPECT_EQ(lv::contact_field_names().size(), 24u);
  EXPECT_EQ(lv::contact_field_name(0), u"Mobile");
  EXPECT_EQ(lv::contact_field_name(12), u"WebPage");
  EXPECT_EQ(lv::contact_field_name(22), u"FileAs");
  EXPECT_EQ(lv::contact_field_name(99), u"Unknown");
  // A default-constructed field has category 4 and type 23, the last entry of the names table.
  const ContactField fresh;
  EXPECT_EQ(fresh.category, 4);
  EXPECT_EQ(fresh.type, 23);
}

TEST(ContactFields, OnlyPresentPropertiesInPropertyOrder) {
  // No mobile number; an e-mail address, a business number, a nickname.
  pim::PropList values;
  // Every property id starts out as a missing value, so only the properties set below can become
  // fields; slot 0 is then overwritten with the oid as a number.
  for (uint32_t id : lv::contact_property_ids()) values.push_back(pim::PropValue::missing(id));
  values[0] = pim::PropValue::number_value(pim::prop::oid, 42);
  const auto set = [&](uint32_t id, std::u16string text) {
    for (auto& v : values)
      if (v.id == id) v = pim::PropValue::text_value(id, std::move(text));
  };
  set(pim::prop::first_name, u"Ann");
  set(pim::prop::nickname, u"Annie");
  set(pim::prop::email1, u"ann@example.org");
  set(pim::prop::business_tel, u"+44 20 1234");
  // The first name goes to the record's own member, not to fields, and the unset last name stays
  // empty.
  const ContactRecord c = lv::contact_from_props(values);
  EXPECT_EQ(c.oid, 42u);
  EXPECT_EQ(c.first_name, u"Ann");
  EXPECT_TRUE(c.last_name.empty());
  // Each expected field is category, type and text, consistent with contact_category (type 1 gives
  // 0, 9 gives 1, 15 gives 4). They follow the property list's order, not the order set above
  // (e-mail was set before the business number), and the missing mobile number leaves no field.
  const std::vector<ContactField> expected = {
      {0, 1, u"+44 20 1234"}, {1, 9, u"ann@example.org"}, {4, 15, u"Annie"}};
  EXPECT_EQ(c.fields, expected);
}

// ---- photos ----

// A picture whose red channel is the column and blue channel the row.
std::vector<uint8_t> gradient_png(int width, int height) {
  // Red carries the column and blue the row as 8-bit values cast to uint8_t, which holds for the
  // widths used here (at most 200). The stride passed below is width * 2 bytes, one 16-bit pixel
  // each.
  std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * width + x] =
          lv::rgb565(static_cast<uint8_t>(x), 128, static_cast<uint8_t>(y));
  // write_png_rgb565 writes to a path, so the picture goes to a temporary directory, is read back
  // as bytes, and the directory is removed.
  const auto file = testing_support::make_temp_dir("photo") / "p.png";
  EXPECT_TRUE(platform::write_png_rgb565(file, pixels.data(), width, height, static_cast<size_t>(width) * 2));
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses stop the declaration being parsed as a function, and the two iterators
  // read the whole file.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove_all(file.parent_path());
  return bytes;
}

std::vector<uint8_t> solid_jpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest makes libjpeg allocate out and set size when compression finishes; the buffer is
  // copied into bytes before it is freed below.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the colour space must be set before it is called.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // One row is reused for every scanline because the picture is a single colour.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int x = 0; x < width; ++x) {
    row[static_cast<size_t>(x) * 3] = r;
    row[static_cast<size_t>(x) * 3 + 1] = g;
    row[static_cast<size_t>(x) * 3 + 2] = b;
  }
  while (info.next_scanline < info.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  // The bytes are copied out before the compressor is destroyed and its buffer freed.
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

// Shifting the top five bits back to an 8-bit scale loses the low three bits: a red of 50 is
// stored as 6 and read back as 48. This is why the checks allow a tolerance of 8.
int red_of(lv::Pixel p) {
  return (p >> 11) << 3;
}
int blue_of(lv::Pixel p) {
  return (p & 0x1F) << 3;
}

// Expected values are width, height, x, y and scaled. For 200x100 in 64x64, the picture is scaled
// to height 64, giving width 128 and x = (64 - 128) / 2 = -32. For 64x40 it is scaled to height
// 64, giving width 102 and x = (64 - 102) / 2 = -19. For 40x30 it is not scaled, giving x = (64 -
// 40) / 2 = 12 and y = (64 - 30) / 2 = 17. Portrait and square pictures keep y at 0 rather than
// being centred.
TEST(ContactPhoto, Placement) {
  struct Case {
    int w, h, frame_w, frame_h;
    lv::PhotoPlacement expected;
  };
  const Case cases[] = {
      {200, 100, 64, 64, {128, 64, -32, 0, true}},  // landscape: to the height, middle shown
      {40, 30, 64, 64, {40, 30, 12, 17, false}},    // smaller both ways: centred
      {100, 300, 64, 64, {64, 192, 0, 0, true}},    // portrait: to the width, from the top
      {64, 40, 64, 64, {102, 64, -19, 0, true}},    // as wide as the frame counts as covering it
      {50, 50, 64, 48, {64, 64, 0, 0, true}},       // square: to the width
  };
  for (const auto& c : cases) {
    const auto p = lv::place_photo(c.w, c.h, c.frame_w, c.frame_h);
    EXPECT_EQ(p.width, c.expected.width) << c.w << "x" << c.h;
    EXPECT_EQ(p.height, c.expected.height) << c.w << "x" << c.h;
    EXPECT_EQ(p.x, c.expected.x) << c.w << "x" << c.h;
    EXPECT_EQ(p.y, c.expected.y) << c.w << "x" << c.h;
    EXPECT_EQ(p.scaled, c.expected.scaled) << c.w << "x" << c.h;
  }
}

TEST(ContactPhoto, LandscapeShowsItsMiddleColumns) {
  const auto picture = lv::fit_photo(gradient_png(200, 100), 64, 64, 255, 255, 255);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->size(), (lv::Size{64, 64}));
  const lv::Bitmap& b = *picture->bitmap();
  // Scaled to 128 columns, frame columns 0-63 are scaled 32-95 = source 50-149.
  EXPECT_NEAR(red_of(b.at(0, 32)), 50, 8);
  EXPECT_NEAR(red_of(b.at(63, 32)), 148, 8);
  EXPECT_NEAR(blue_of(b.at(10, 0)), 0, 8);
  // Vertically the scale is 100 / 64, so frame row 63 maps to source row about 98.
  EXPECT_NEAR(blue_of(b.at(10, 63)), 98, 8);
}

// The 40x30 JPEG sits at columns 12 to 51 and rows 17 to 46. Columns 11 and 52 and rows 16 and 47
// are the first background pixels outside it. JPEG is lossy, so colours are checked within 16.
TEST(ContactPhoto, SmallPhotoCentredOnTheBackground) {
  const auto picture = lv::fit_photo(solid_jpeg(40, 30, 200, 40, 40), 64, 64, 0, 0, 255);
  ASSERT_TRUE(picture);
  const lv::Bitmap& b = *picture->bitmap();
  const lv::Pixel background = lv::rgb565(0, 0, 255);
  EXPECT_EQ(b.at(11, 32), background);
  EXPECT_EQ(b.at(52, 32), background);
  EXPECT_EQ(b.at(32, 16), background);
  EXPECT_EQ(b.at(32, 47), background);
  EXPECT_NEAR(red_of(b.at(12, 17)), 200, 16);
  EXPECT_NEAR(red_of(b.at(51, 46)), 200, 16);
  EXPECT_NEAR(blue_of(b.at(32, 32)), 40, 16);
}

TEST(ContactPhoto, LargeJpegIsReducedAndDamagedDataGivesNothing) {
  const auto jpeg = solid_jpeg(1600, 1200, 10, 200, 10);
  const auto picture = lv::fit_photo(jpeg, 48, 48, 0, 0, 0);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), (lv::Size{48, 48}));
  // A JPEG cut to its first 400 bytes, three arbitrary bytes, and a PNG cut in half below all give
  // nullptr rather than a partial picture.
  EXPECT_EQ(lv::fit_photo(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 400), 48, 48, 0, 0, 0), nullptr);
  EXPECT_EQ(lv::fit_photo(std::vector<uint8_t>{1, 2, 3}, 48, 48, 0, 0, 0), nullptr);
  auto png = gradient_png(20, 20);
  png.resize(png.size() / 2);
  EXPECT_EQ(lv::fit_photo(png, 48, 48, 0, 0, 0), nullptr);
}

// The picture is a stream property. Only a contact holding one gives a photo: a contact without a
// picture, an appointment that has one, and an unknown oid such as 9999 all give false.
TEST(ContactPhoto, FromTheStoreByOid) {
  testing_support::TempDevice device;
  auto store = pim::Store::open(device.device());
  ASSERT_TRUE(store);
  const auto with =
      store->create(pim::kFolderContacts, {pim::PropValue::text_value(pim::prop::first_name, u"A")});
  const auto without =
      store->create(pim::kFolderContacts, {pim::PropValue::text_value(pim::prop::first_name, u"B")});
  const auto appointment = store->create(pim::kFolderCalendar, {});
  const auto png = gradient_png(30, 30);
  ASSERT_TRUE(store->write_stream(*with, pim::prop::picture, png));
  ASSERT_TRUE(store->write_stream(*appointment, pim::prop::picture, png));
  lv::ContactBook book;
  EXPECT_TRUE(book.contact_photo(*with, 32, 32, 0, 0, 0));
  EXPECT_FALSE(book.contact_photo(*without, 32, 32, 0, 0, 0));
  EXPECT_FALSE(book.contact_photo(*appointment, 32, 32, 0, 0, 0));  // not a contact
  EXPECT_FALSE(book.contact_photo(9999, 32, 32, 0, 0, 0));
}

// The fill reads what the list shows; a contact asked for by oid (its card,
// its icon) comes whole, and stays whole in the map.
TEST(ContactBookFill, TheMapHoldsNamesAndTheCardGetsTheWholeContact) {
  testing_support::TempDevice device;
  auto store = pim::Store::open(device.device());
  ASSERT_TRUE(store);
  const auto ann = store->create(pim::kFolderContacts,
                                 {pim::PropValue::text_value(pim::prop::first_name, u"Ann"),
                                  pim::PropValue::text_value(pim::prop::last_name, u"Lee"),
                                  pim::PropValue::text_value(pim::prop::mobile_tel, u"+1 555 0100"),
                                  pim::PropValue::text_value(pim::prop::email1, u"ann@example.com")});
  const auto acme =
      store->create(pim::kFolderContacts, {pim::PropValue::text_value(pim::prop::company, u"Acme")});
  store->create(pim::kFolderCalendar, {pim::PropValue::text_value(pim::prop::subject, u"Not a contact")});
  ASSERT_TRUE(ann && acme);
  lv::ContactBook book;
  book.fill_contacts();
  const auto& map = book.contacts();
  // The new device already holds its own contacts, so the map is compared with the folder's count.
  // The calendar item created above must not appear in it.
  ASSERT_EQ(map.size(), store->count(pim::kFolderContacts).value_or(0));  // with the device's own
  EXPECT_EQ(map.at(*ann).text, u"Ann Lee");
  EXPECT_EQ(map.at(*ann).contact->oid, *ann);
  // fill_contacts keeps only the display text: fields stay empty and complete is false.
  EXPECT_TRUE(map.at(*ann).contact->fields.empty());
  EXPECT_FALSE(map.at(*ann).complete);
  EXPECT_EQ(map.at(*acme).text, u"Acme");

  // contact_by_oid reads every property. Afterwards the map's entry is marked complete and carries
  // the fields, while its text is unchanged.
  const lv::ContactRecord whole = book.contact_by_oid(*ann);
  EXPECT_EQ(whole.first_name, u"Ann");
  // The mobile number is type 0 and the first e-mail address type 9, in that order.
  const std::vector<lv::ContactField> fields = {lv::ContactField::of_type(0, u"+1 555 0100"),
                                                lv::ContactField::of_type(9, u"ann@example.com")};
  EXPECT_EQ(whole.fields, fields);
  EXPECT_TRUE(book.contacts().at(*ann).complete);
  EXPECT_EQ(book.contacts().at(*ann).contact->fields, fields);
  EXPECT_EQ(book.contacts().at(*ann).text, u"Ann Lee");
}

}  // namespace
