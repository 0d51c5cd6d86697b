$(document).ready(function () {
    // The page header's menus are in js/header.js.

    // Covers and banners carry their real address in data-src.
    new LazyLoad();

    $('.multiple-items').slick({
        lazyLoad: 'ondemand',
        infinite: true,
        slidesToShow: 6,
        slidesToScroll: 6
    });
    $('.banner').slick({
        lazyLoad: 'ondemand',
        infinite: true,
        dots: true,
        autoplay: true,
        autoplaySpeed: 2000,
        arrows: false
    });

    $('.rating-detail').rating({
        glyphicon: false,
        ratingClass: 'rating-fa',
        size: 'xs',
        step: 1,
        showClear: false,
        showCaption: false,
        readOnly: true,
        // The plugin's own names for the star markup and the read-only state.
        readonly: true,
        containerClass: 'rating-fa',
        filledStar: '<i class="fas fa-star"></i>',
        emptyStar: '<i class="far fa-star"></i>'
    });

    $('.menu-kategori').click(function () {
        $('html, body').animate({ scrollTop: $('#kategori').offset().top }, 'slow');
    });
});
